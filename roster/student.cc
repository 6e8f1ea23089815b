#include "roster/student.h"

namespace qingwu {

Student::Student() : Student("空", 0, "男", 0, 0) {}

Student::Student(std::string name, int32_t number, std::string sex,
                 int32_t dorm, int32_t birth) {
  setName(std::move(name));
  setNumber(number);
  setSex(std::move(sex));
  setDorm(dorm);
  setBirth(birth);
}

}  // namespace qingwu
