#pragma once
// Memory handed back once a burst of work is over. The process keeps up to 32 MiB free at the top
// of each thread's heap for its next large answers (memoria_respostas_reter), and what a burst
// freed below that top stays with the process whatever the threshold: after many large requests
// at once that is a heap's worth in each thread that served them.

namespace zantu {

// A second after the last call (from any thread), the memory the allocator holds free goes back
// to the system. Cheap enough for every large piece of work that ends.
void memoria_devolver_em_repouso();

}  // namespace zantu
