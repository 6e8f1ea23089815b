#pragma once
// One student record, which is at the same time one node of the roster chain.
//
// A node is 48 bytes: the link, the three numbers, the two text sizes, a
// mark of edits, and room for both texts. Texts that do not fit there (more
// than 20 bytes together) live in one block of their own.

#include <cstdint>
#include <string_view>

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
  int32_t dorm() const { return dorm_; }
  int32_t birth() const { return birth_; }

  // The record type checks nothing: every value is taken as it is. A set
  // field marks the record as edited (StudentList::unchanged()).
  void setName(std::string_view name) { setTexts(name, sex()); }
  void setNumber(int32_t number) { number_ = number, edited_ = true; }
  void setSex(std::string_view sex) { setTexts(name(), sex); }
  void setDorm(int32_t dorm) { dorm_ = dorm, edited_ = true; }
  void setBirth(int32_t birth) { birth_ = birth, edited_ = true; }

  // The following node of the chain, or null. Only the list relinks nodes.
  Student* next() const { return next_; }

 private:
  friend class StudentList;
  static constexpr size_t kInlineTexts = 20;

  bool spilled() const { return nameSize_ + sexSize_ > kInlineTexts; }
  const char* texts() const;
  void setTexts(std::string_view name, std::string_view sex);
  void release();

  Student* next_ = nullptr;
  int32_t number_ = 0;
  int32_t dorm_ = 0;
  int32_t birth_ = 0;
  uint32_t nameSize_ = 0;
  uint32_t sexSize_ : 31;
  uint32_t edited_ : 1;
  char texts_[kInlineTexts];  // both texts, or the address of their block
};

static_assert(sizeof(Student) == 48, "a node of the roster chain is 48 bytes");

}  // namespace qingwu
