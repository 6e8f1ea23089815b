#pragma once
// The roster in memory: a singly linked chain of Student nodes behind a sentinel.
//
// Invariants:
//  - head() is never null. The sentinel is not a record: the records are the
//    nodes from head()->next() on, in chain order, and the last one's next is
//    null. No walk prints, searches, counts or writes the sentinel.
//  - The list owns every node of its chain. A node is unlinked before it is
//    freed, and destroying the list frees every node, the sentinel last.
//  - There is no count, no tail pointer and no index: positions are found by
//    walking from head().

#include <memory>

#include "roster/student.h"

namespace qingwu {

class StudentList {
 public:
  StudentList();
  ~StudentList();
  StudentList(const StudentList&) = delete;
  StudentList& operator=(const StudentList&) = delete;

  Student* head() { return head_; }
  const Student* head() const { return head_; }
  Student* first() { return head_->next_; }
  const Student* first() const { return head_->next_; }
  bool empty() const { return head_->next_ == nullptr; }

  // Links `record` directly after `position` and takes ownership of it.
  // REQUIRES: `position` is a node of this list. Returns the linked record.
  Student* linkAfter(Student* position, std::unique_ptr<Student> record);

  // Unlinks the node after `predecessor` and frees it.
  // REQUIRES: `predecessor` is a node of this list with a successor.
  void deleteAfter(Student* predecessor);

  // Moves every record of `other` behind the last record of this list, in
  // their order; `other` is left empty.
  void appendAll(StudentList& other);

 private:
  Student* head_;
};

}  // namespace qingwu
