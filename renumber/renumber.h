// The renumbering library: orders the nodes of a model block so that the
// profile and bandwidth of the stiffness matrix are small.
#ifndef SEQNX_RENUMBER_H
#define SEQNX_RENUMBER_H

#include <cstdint>

#include "tava/abi.h"

namespace seqnx {

// Fills request->NodeOrder (entry i = the node at position i) for the model
// of request->Block. Returns 1.
int32_t RenumberEntry(HostContext* context, RenumberRequest* request, int32_t flag);

}  // namespace seqnx

#endif  // SEQNX_RENUMBER_H
