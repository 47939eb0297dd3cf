// Which beams a super-beam may join, and the chain of joinable beams
// collected from one beam through its nodes.
#pragma once

#include <vector>

class TPostBeam;

// The visit mark of the chain collection (entity flag word), shared with
// member grouping.
constexpr int kChainVisitMark = 0x10000;

// Whether b may follow a in one member: the same beam, or the same
// property, axis 3 within 0.0001, N3, angle and offsets; then, at their
// joint (a's end when it is b's start, else a's start), flags 1 refuse a
// restrained node, 2 a release of either beam at that joint, 4 a third
// beam there (4 + 8: only when it or a is near vertical, both post-beams).
int CanJoinBeams(const TPostBeam* a, const TPostBeam* b, unsigned flags);
// Appends to `out` the unmarked post-beams reached from `beam` through its
// end nodes, depth first in link order, each joinable to the one it was
// reached from, and marks them; an end where `previous` is found marked is
// the side the chain came from. Whether it appended a beam. Walks with a
// stack of its own, so long chains need no deep call stack.
int ChainBeams(std::vector<TPostBeam*>& out, TPostBeam* beam, TPostBeam* previous, unsigned flags);
