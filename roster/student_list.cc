#include "roster/student_list.h"

#include <atomic>
#include <cassert>
#include <new>
#include <utility>

namespace qingwu {
namespace {

std::atomic<uint64_t> lastSerial{0};

}  // namespace

StudentList::StudentList() : serial_(++lastSerial) {}

StudentList::~StudentList() {
  for (Student* current = head_.next_; current != nullptr;) {
    Student* done = current;
    current = current->next_;
    done->~Student();
  }
}

void StudentList::clear() {
  while (head_.next_ != nullptr) deleteAfter(&head_);
}

Student* StudentList::link(Student* position, Student* node) {
  ++generation_;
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
  assert(predecessor->next_ != nullptr);
  Student* doomed = predecessor->next_;
  ++generation_;
  predecessor->next_ = doomed->next_;
  doomed->~Student();
  pool_.give(doomed);
}

void StudentList::appendAll(StudentList& other) {
  Student* tail = &head_;
  while (tail->next_ != nullptr) tail = tail->next_;
  tail->next_ = std::exchange(other.head_.next_, nullptr);
  pool_.adopt(other.pool_);
  ++generation_;
  ++other.generation_;
}

void StudentList::set(Student* record, Field field, std::string_view text) {
  ++generation_;
  record->set(field, text);
}

void StudentList::set(Student* record, Field field, int32_t number) {
  ++generation_;
  record->set(field, number);
}

}  // namespace qingwu
