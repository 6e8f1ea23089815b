/*
 * Relinks the chain around nodes placed in room from pool_, and gives each change a new
 * generation. Sets also leave a mark in the ring lastSets_, from which setsSince() later tells
 * which records were touched; links and deletes leave none, and that gap is how it notices them.
 */
#include "roster/student_list.h"

#include <atomic>
#include <cassert>
#include <new>
#include <utility>

namespace qingwu {
namespace {

// Atomic, so lists made on different threads still get different serials; the first gets 1.
std::atomic<uint64_t> lastSerial{0};

}  // namespace

StudentList::StudentList() : serial_(++lastSerial) {}

StudentList::~StudentList() {
  for (Student* current = head_.next_; current != nullptr;) {
    Student* done = current;
    // The link is read before the node holding it is destroyed. Only the destructor runs here; the
    // room stays with pool_, a member that outlives this body.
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
    // A long text needs a block of its own, and that allocation can throw; the node is not linked
    // yet, so only its room goes back.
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
  // The moved nodes still lie in room that came from the other list's pool.
  pool_.adopt(other.pool_);
  ++generation_;
  ++other.generation_;
}

void StudentList::noteSet(const Student* record) {
  ++generation_;
  // Generation 13 goes to slot 5 and overwrites the mark of generation 5.
  lastSets_[generation_ % kSetsKept] = {generation_, record};
}

void StudentList::set(Student* record, Field field, std::string_view text) {
  noteSet(record);
  record->set(field, text);
}

void StudentList::set(Student* record, Field field, int32_t number) {
  noteSet(record);
  record->set(field, number);
}

size_t StudentList::setsSince(uint64_t since, const Student* (&records)[kSetsKept]) const {
  if (since > generation_ || generation_ - since > kSetsKept) return kUnknown;
  // A link or a delete leaves its generation's slot to an older set.
  size_t count = 0;
  for (uint64_t generation = since + 1; generation <= generation_; ++generation) {
    const SetMark& mark = lastSets_[generation % kSetsKept];
    // The slot's stamp differs when this generation was no set, so a record deleted since is never
    // returned.
    if (mark.generation != generation) return kUnknown;
    records[count++] = mark.record;
  }
  return count;
}

}  // namespace qingwu
