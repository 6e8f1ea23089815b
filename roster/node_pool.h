#pragma once
// Storage for the nodes of one roster list: blocks of many nodes each, so
// that a roster of a million records costs a few hundred allocations, not a
// million, and no allocator header per node. A node given back is kept for
// the next one taken.

#include <cstddef>
#include <memory>
#include <vector>

#include "roster/student.h"

namespace qingwu {

class NodePool {
 public:
  NodePool() = default;
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Room for one Student, not constructed.
  void* take();
  // Takes back the room of a Student already destroyed.
  void give(void* node);
  // Takes over every block of `other`, whose nodes then belong to this pool.
  void adopt(NodePool& other);

 private:
  static constexpr size_t kFirstBlock = 64;
  static constexpr size_t kLargestBlock = 1 << 15;

  // The room of one node. Never initialised: pages are touched only when
  // nodes are built in them.
  struct alignas(Student) Room {
    unsigned char bytes[sizeof(Student)];
  };

  std::vector<std::unique_ptr<Room[]>> blocks_;
  size_t nextBlock_ = kFirstBlock;
  Room* unused_ = nullptr;  // the untaken rest of the newest block
  Room* unusedEnd_ = nullptr;
  Room* free_ = nullptr;    // given back; each holds the address of the next
};

}  // namespace qingwu
