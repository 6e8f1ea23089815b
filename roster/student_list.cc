#include "roster/student_list.h"

namespace qingwu {

StudentList::StudentList() : head_(new Student) {}

StudentList::~StudentList() {
  Student* current = head_->next_;
  while (current != nullptr) {
    Student* done = current;
    current = current->next_;
    delete done;
  }
  delete head_;
}

Student* StudentList::linkAfter(Student* position,
                                std::unique_ptr<Student> record) {
  Student* node = record.release();
  node->next_ = position->next_;
  position->next_ = node;
  return node;
}

void StudentList::deleteAfter(Student* predecessor) {
  Student* doomed = predecessor->next_;
  predecessor->next_ = doomed->next_;
  delete doomed;
}

void StudentList::appendAll(StudentList& other) {
  Student* tail = head_;
  while (tail->next_ != nullptr) tail = tail->next_;
  tail->next_ = other.head_->next_;
  other.head_->next_ = nullptr;
}

}  // namespace qingwu
