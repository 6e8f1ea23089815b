/*
 * Builds, moves and edits one record whose two texts lie back to back, name first, either inside
 * texts_ or in one heap block whose address is kept in those same bytes. The two sizes alone tell
 * which, through spilled(), so texts_ and the sizes must change together. The constructor and
 * setTexts() fill the storage, a move hands it over, and release() frees it.
 */
#include "roster/student.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace qingwu {
namespace {

void copyText(char* to, std::string_view text) {
  if (!text.empty()) std::memcpy(to, text.data(), text.size());
}

// Copies the address out bytewise, since texts_ is a char array without a pointer's alignment.
// Meaningful only while spilled() holds.
char* blockAddress(const char* texts) {
  char* block;
  std::memcpy(&block, texts, sizeof block);
  return block;
}

}  // namespace

Student::Student() : Student("空", 0, "男", 0, 0) {}

Student::Student(std::string_view name, int32_t number, std::string_view sex, int32_t dorm,
                 int32_t birth)
    : number_(number),
      dorm_(dorm),
      birth_(birth),
      nameSize_(static_cast<uint32_t>(name.size())),
      sexSize_(static_cast<uint32_t>(sex.size())) {
  // A new record has no old texts to release or to overlap.
  char* to = texts_;
  // The initializers have already set both sizes, which spilled() reads: 12 + 8 bytes stay inline,
  // 12 + 9 need a block.
  if (spilled()) {
    to = new char[name.size() + sex.size()];
    std::memcpy(texts_, &to, sizeof to);
  }
  copyText(to, name);
  copyText(to + name.size(), sex);
}

Student::~Student() { release(); }

Student::Student(Student&& other) noexcept
    : number_(other.number_),
      dorm_(other.dorm_),
      birth_(other.birth_),
      nameSize_(other.nameSize_),
      sexSize_(other.sexSize_) {
  std::memcpy(texts_, other.texts_, sizeof texts_);
  // With both sizes zero the source no longer counts as spilled, so its destructor leaves the
  // block to this record. next_ is not taken over: the new record starts unlinked.
  other.nameSize_ = 0;
  other.sexSize_ = 0;
}

Student& Student::operator=(Student&& other) noexcept {
  if (this != &other) {
    // Must run while the old sizes still stand, as they tell whether there is a block to free.
    release();
    number_ = other.number_;
    dorm_ = other.dorm_;
    birth_ = other.birth_;
    nameSize_ = std::exchange(other.nameSize_, 0);
    sexSize_ = std::exchange(other.sexSize_, 0);
    std::memcpy(texts_, other.texts_, sizeof texts_);
  }
  return *this;
}

int32_t Student::number(Field field) const {
  switch (field) {
    case Field::kNumber: return number_;
    case Field::kDorm: return dorm_;
    case Field::kBirth: return birth_;
    case Field::kName:
    case Field::kSex: break;
  }
  assert(false && "a text field has no number");
  return 0;
}

void Student::set(Field field, std::string_view text) {
  assert(infoOf(field).kind == FieldKind::kText);
  if (field == Field::kName) {
    setTexts(text, sex());
  } else {
    setTexts(name(), text);
  }
}

void Student::set(Field field, int32_t number) {
  switch (field) {
    case Field::kNumber: number_ = number; return;
    case Field::kDorm: dorm_ = number; return;
    case Field::kBirth: birth_ = number; return;
    case Field::kName:
    case Field::kSex: break;
  }
  assert(false && "a text field takes no number");
}

void Student::setTexts(std::string_view name, std::string_view sex) {
  // The allocation comes before any change, so a throwing new leaves the record as it was.
  const bool spills = name.size() + sex.size() > kInlineTexts;
  // The new texts may be views of the old ones: they are put together first.
  char* block = spills ? new char[name.size() + sex.size()] : nullptr;
  char local[kInlineTexts];
  char* to = spills ? block : local;
  copyText(to, name);
  copyText(to + name.size(), sex);
  release();
  nameSize_ = static_cast<uint32_t>(name.size());
  sexSize_ = static_cast<uint32_t>(sex.size());
  if (spills) {
    std::memcpy(texts_, &block, sizeof block);
  } else {
    std::memcpy(texts_, local, name.size() + sex.size());
  }
}

void Student::release() {
  if (spilled()) delete[] blockAddress(texts_);
  nameSize_ = 0;
  sexSize_ = 0;
}

}  // namespace qingwu
