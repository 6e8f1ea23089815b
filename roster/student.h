#pragma once
// One student record, which is at the same time one node of the roster chain.

#include <cstdint>
#include <string>

namespace qingwu {

class StudentList;

class Student {
 public:
  // A record with the blank values: name "空", number 0, sex "男", dorm 0, birth 0.
  Student();
  Student(std::string name, int32_t number, std::string sex, int32_t dorm,
          int32_t birth);
  Student(const Student&) = delete;
  Student& operator=(const Student&) = delete;

  const std::string& name() const { return name_; }
  int32_t number() const { return number_; }
  const std::string& sex() const { return sex_; }
  int32_t dorm() const { return dorm_; }
  int32_t birth() const { return birth_; }

  // The record type checks nothing: every value is taken as it is.
  void setName(std::string name) { name_ = std::move(name); }
  void setNumber(int32_t number) { number_ = number; }
  void setSex(std::string sex) { sex_ = std::move(sex); }
  void setDorm(int32_t dorm) { dorm_ = dorm; }
  void setBirth(int32_t birth) { birth_ = birth; }

  // The following node of the chain, or null. Only the list relinks nodes.
  Student* next() const { return next_; }

 private:
  friend class StudentList;

  std::string name_;
  int32_t number_ = 0;
  std::string sex_;
  int32_t dorm_ = 0;
  int32_t birth_ = 0;
  Student* next_ = nullptr;
};

}  // namespace qingwu
