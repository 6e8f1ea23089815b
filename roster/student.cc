#include "roster/student.h"

#include <cstring>
#include <utility>

namespace qingwu {
namespace {

void copyText(char* to, std::string_view text) {
  if (!text.empty()) std::memcpy(to, text.data(), text.size());
}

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
      sexSize_(static_cast<uint32_t>(sex.size()) & 0x7FFFFFFFu),
      edited_(false) {
  // A new record has no old texts to release or to overlap.
  char* to = texts_;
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
      sexSize_(other.sexSize_),
      edited_(other.edited_) {
  std::memcpy(texts_, other.texts_, sizeof texts_);
  other.nameSize_ = 0;
  other.sexSize_ = 0;
}

Student& Student::operator=(Student&& other) noexcept {
  if (this != &other) {
    release();
    number_ = other.number_;
    dorm_ = other.dorm_;
    birth_ = other.birth_;
    nameSize_ = std::exchange(other.nameSize_, 0);
    sexSize_ = other.sexSize_;
    other.sexSize_ = 0;
    edited_ = other.edited_;
    std::memcpy(texts_, other.texts_, sizeof texts_);
  }
  return *this;
}

const char* Student::texts() const { return spilled() ? blockAddress(texts_) : texts_; }

void Student::setTexts(std::string_view name, std::string_view sex) {
  const bool spills = name.size() + sex.size() > kInlineTexts;
  // The new texts may be views of the old ones: they are put together first.
  char* block = spills ? new char[name.size() + sex.size()] : nullptr;
  char local[kInlineTexts];
  char* to = spills ? block : local;
  copyText(to, name);
  copyText(to + name.size(), sex);
  release();
  nameSize_ = static_cast<uint32_t>(name.size());
  sexSize_ = static_cast<uint32_t>(sex.size()) & 0x7FFFFFFFu;
  edited_ = true;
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
