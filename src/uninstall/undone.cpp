#include "uninstall/undone.h"

namespace {
unsigned g_undone;
} // namespace

void NoteUndone(unsigned work) { g_undone |= work; }

unsigned UndoneSoFar() { return g_undone; }

void ForgetUndone() { g_undone = 0; }
