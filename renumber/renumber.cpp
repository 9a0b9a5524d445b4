// Entry of the renumbering library: builds the node graph of the request's
// model block, orders it and writes the request's NodeOrder. Top layer of
// libSEQNX64.so; calls node_graph and ordering only.
#include "renumber.h"

#include <algorithm>
#include <exception>

namespace seqnx {

std::vector<int32_t> OrderNodes(const ModelBlock* block, Ordering ordering) {
  NodeGraph graph;
  if (!BuildNodeGraph(block, graph)) return {};
  return OrderGraph(graph, ordering);
}

int32_t RenumberEntry(HostContext*, RenumberRequest* request, int32_t) {
  if (request == nullptr || request->NodeOrder == nullptr) return 1;
  // A model too big for the memory to be had leaves the order untouched, as
  // a block without data does: nothing may leave the library as an exception.
  try {
    NodeGraph graph;
    if (!BuildNodeGraph(request->Block, graph)) return 1;
    const std::vector<int32_t> order = OrderGraph(graph, Ordering::Chosen);
    int32_t* nodeOrder = request->NodeOrder;
    std::copy(order.begin(), order.end(), nodeOrder);
    std::fill(nodeOrder + order.size(), nodeOrder + graph.HighestNode, 0);
  } catch (const std::exception&) {
    return 1;
  }
  return 1;
}

}  // namespace seqnx
