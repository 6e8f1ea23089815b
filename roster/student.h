#pragma once
// One student record, which is at the same time one node of the roster chain.
//
// A node is 48 bytes: the link, the three numbers, the two text sizes and
// room for both texts. Texts that do not fit there (more
// than 20 bytes together) live in one block of their own.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "roster/field_rules.h"

namespace qingwu {

class StudentList;

class Student {
 public:
  // A record with the blank values: name "空", number 0, sex "男", dorm 0, birth 0.
  Student();
  Student(std::string_view name, int32_t number, std::string_view sex, int32_t dorm,
          int32_t birth);
  ~Student();
  // A record can be moved into a list; it is never copied.
  Student(Student&& other) noexcept;
  Student& operator=(Student&& other) noexcept;
  Student(const Student&) = delete;
  Student& operator=(const Student&) = delete;

  std::string_view name() const { return {texts(), nameSize_}; }
  int32_t number() const { return number_; }
  std::string_view sex() const { return {texts() + nameSize_, sexSize_}; }
  // The bytes of name and sex together.
  size_t textBytes() const { return size_t{nameSize_} + sexSize_; }
  int32_t dorm() const { return dorm_; }
  int32_t birth() const { return birth_; }

  // A field by its description: text() for the text fields, number() for
  // the number fields.
  std::string_view text(Field field) const { return field == Field::kName ? name() : sex(); }
  int32_t number(Field field) const;

  // The following node of the chain, or null. Only the list relinks nodes.
  Student* next() const { return next_; }

  // The most bytes of name and sex together that a node holds in itself.
  static constexpr size_t kInlineTexts = 20;

 private:
  // A record in a list changes through the list, which counts its changes
  // (StudentList::set). The record type checks nothing: every value is
  // taken as it is.
  friend class StudentList;
  void set(Field field, std::string_view text);
  void set(Field field, int32_t number);

  bool spilled() const { return nameSize_ + sexSize_ > kInlineTexts; }
  const char* texts() const {
    if (!spilled()) return texts_;
    const char* block;
    std::memcpy(&block, texts_, sizeof block);
    return block;
  }
  void setTexts(std::string_view name, std::string_view sex);
  void release();

  Student* next_ = nullptr;
  int32_t number_ = 0;
  int32_t dorm_ = 0;
  int32_t birth_ = 0;
  uint32_t nameSize_ = 0;
  uint32_t sexSize_ = 0;
  char texts_[kInlineTexts];  // both texts, or the address of their block
};

static_assert(sizeof(Student) == 48, "a node of the roster chain is 48 bytes");

}  // namespace qingwu
