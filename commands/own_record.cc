#include "commands/own_record.h"

#include "commands/answers.h"

namespace qingwu {
namespace {

constexpr int kPrivateScreenSeconds = 30;

const Student* findOwnRecord(const StudentList& list, const std::string& name,
                             int32_t number) {
  for (const Student* record = list.first(); record != nullptr;
       record = record->next()) {
    if (record->name() == name && record->number() == number) return record;
  }
  return nullptr;
}

void writeCard(std::ostream& out, const Student& record) {
  out << "\n\n"
      << "姓名：" << record.name() << " 学号：" << record.number()
      << " 性别：" << record.sex() << " 宿舍号：" << record.dorm()
      << " 生日：" << record.birth() << '\n'
      << "-------------------------------------------------------------------------\n";
}

}  // namespace

DialogEnd showOwnRecord(Session& session, const std::optional<std::string>& name,
                        const std::optional<std::string>& numberText) {
  const Student* record = nullptr;
  if (name && numberText) {
    record = findOwnRecord(session.list(), *name, leadingDigits(*numberText));
  }
  if (record == nullptr) {
    session.out() << "查无此人，本系统不认识你！";
  } else {
    session.console().clearScreen();
    writeCard(session.out(), *record);
  }
  // A card, or what was typed above the not-found message, is not left for
  // the next person: where input may pause (the kiosk), at most 30 seconds.
  session.console().withIdleLimitAtMost(kPrivateScreenSeconds, [&session] {
    pause(session.in(), session.out(), session.guidance());
    return true;
  });
  return DialogEnd::kLeftAlone;
}

}  // namespace qingwu
