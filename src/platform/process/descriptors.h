#pragma once

// Whether at least `needed` more descriptors can be opened, raising the soft
// limit towards the hard one where it is short. A toolkit that meets the
// limit while it starts does not fail cleanly: GLib aborts when it cannot
// make an eventfd, and on X11 the reply that carries a shared-memory
// segment's descriptor arrives without it, so libxcb waits for it for good.
bool descriptorsFree(int needed);
