// The renumbering library: orders the nodes of a model block so that the
// profile and bandwidth of the stiffness matrix are small. Top layer of
// libSEQNX64.so: the entry behind DLL_MAIN and the block-level ordering;
// calls the node graph and the orderings, nothing outside the library.
#ifndef SEQNX_RENUMBER_H
#define SEQNX_RENUMBER_H

#include <cstdint>
#include <vector>

#include "node_graph.h"
#include "ordering.h"
#include "tava/abi.h"

namespace seqnx {

// The present nodes of the block in their new order (entry i-1 = the node at
// position i); empty when the block lacks its node or element data.
std::vector<int32_t> OrderNodes(const ModelBlock* block, Ordering ordering = Ordering::Chosen);

// Fills request->NodeOrder for the model of request->Block: positions
// 1 .. (present nodes) take the nodes in their new order, the positions after
// them up to HighestNode hold 0. A null request, block or order, a block
// without nodes or elements, or one too big for the memory to be had, leaves
// NodeOrder untouched. Returns 1.
int32_t RenumberEntry(HostContext* context, RenumberRequest* request, int32_t flag);

}  // namespace seqnx

#endif  // SEQNX_RENUMBER_H
