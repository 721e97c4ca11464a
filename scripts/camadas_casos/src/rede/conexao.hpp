#pragma once
// Two units whose includes go round: each reaches the other, and so itself.
