#pragma once
// Memory handed back when the program comes to rest. The allocator keeps what a large piece of
// work freed (a print with its PDF, a long answer to the page such as an order's photos) for its
// next allocations, in the arena of each thread that took part; the page's engine keeps the
// objects of the screens already left until it collects its garbage, a minute or more into a
// rest. Both still count as the program's memory.
class QWebEnginePage;

namespace zantu {

// The page whose garbage is collected at rest. Its engine must have been started with the
// collector exposed to scripts (memoria_coletor_do_motor); otherwise only the allocator's free
// memory goes back.
void memoria_pagina(QWebEnginePage* pagina);

// The engine's switch that exposes its collector, to add to its command line before it starts.
inline constexpr char memoria_coletor_do_motor[] = "--js-flags=--expose-gc";

// A few seconds from now (from the last call, when called again before then) the page's garbage
// is collected and the memory the allocator holds free goes back to the system. Main thread only.
void memoria_devolver_em_breve();

}  // namespace zantu
