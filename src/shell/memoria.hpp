#pragma once
// Memory handed back when the program comes to rest. The allocator keeps what a large piece of
// work freed (a print with its PDF, a long answer to the page such as an order's photos) for its
// next allocations, in the arena of each thread that took part; the page's engine keeps the
// objects of the screens already left until it collects its garbage, a minute or more into a
// rest. Both still count as the program's memory.
class QWebEnginePage;

namespace zantu {

// Before the engine starts (it reads its environment once): its scripts get the collector
// exposed, unless flags of its scripts are given by hand, and its processes' allocator hands a
// large freed block back at once, unless the allocator is tuned by hand. Left to itself, glibc
// raises its threshold to the largest block freed, so the engine's next large blocks (the photos
// of a screen, decoded) come from a heap that keeps them after the screen is left, and nothing of
// this program can trim those processes.
void memoria_motor_preparar();

// The page whose garbage is collected at rest. Its engine must have been prepared
// (memoria_motor_preparar); otherwise only the allocator's free memory goes back.
void memoria_pagina(QWebEnginePage* pagina);

// A few seconds from now (from the last call, when called again before then) the page's garbage
// is collected and the memory the allocator holds free goes back to the system. Main thread only.
void memoria_devolver_em_breve();

}  // namespace zantu
