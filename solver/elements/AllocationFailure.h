// Whether memory was refused to this thread since the last
// ForgetAllocationFailure: a solve that fails then says "not enough memory"
// rather than what the failure looked like further on (an empty system, a
// factorisation that did not end). The places that turn a refused
// allocation into an answer of false note it here.
#pragma once

namespace Tarq {

void NoteAllocationFailure();
bool AllocationFailed();
void ForgetAllocationFailure();

} // namespace Tarq
