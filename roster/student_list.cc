#include "roster/student_list.h"

#include <new>
#include <utility>

namespace qingwu {

StudentList::~StudentList() {
  for (Student* current = head_.next_; current != nullptr;) {
    Student* done = current;
    current = current->next_;
    done->~Student();
  }
}

Student* StudentList::link(Student* position, Student* node) {
  linkedOrDeleted_ = true;
  node->next_ = position->next_;
  position->next_ = node;
  return node;
}

Student* StudentList::linkAfter(Student* position, Student&& record) {
  return link(position, new (pool_.take()) Student(std::move(record)));
}

Student* StudentList::linkAfter(Student* position, std::string_view name, int32_t number,
                                std::string_view sex, int32_t dorm, int32_t birth) {
  void* room = pool_.take();
  try {
    return link(position, new (room) Student(name, number, sex, dorm, birth));
  } catch (...) {
    pool_.give(room);
    throw;
  }
}

void StudentList::deleteAfter(Student* predecessor) {
  Student* doomed = predecessor->next_;
  linkedOrDeleted_ = true;
  predecessor->next_ = doomed->next_;
  doomed->~Student();
  pool_.give(doomed);
}

void StudentList::appendAll(StudentList& other) {
  Student* tail = &head_;
  while (tail->next_ != nullptr) tail = tail->next_;
  tail->next_ = std::exchange(other.head_.next_, nullptr);
  pool_.adopt(other.pool_);
  linkedOrDeleted_ = true;
  other.linkedOrDeleted_ = true;
}

bool StudentList::unchanged() const {
  if (linkedOrDeleted_) return false;
  for (const Student* r = head_.next_; r != nullptr; r = r->next_) {
    if (r->edited_) return false;
  }
  return true;
}

void StudentList::markUnchanged() {
  for (Student* r = head_.next_; r != nullptr; r = r->next_) r->edited_ = false;
  linkedOrDeleted_ = false;
}

}  // namespace qingwu
