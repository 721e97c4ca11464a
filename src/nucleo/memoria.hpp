#pragma once
// Memory handed back once a burst of work is over. The process keeps up to 32 MiB free at the top
// of each thread's heap for its next large answers (memoria_respostas_reter), and the top of a
// heap of a thread other than the first stays with the process even here: only the free memory
// below it goes back. Work that takes much memory at once is best done on few threads.

namespace zantu {

// A second after the last call (from any thread), the memory the allocator holds free goes back
// to the system. Cheap enough for every large piece of work that ends.
void memoria_devolver_em_repouso();

}  // namespace zantu
