#pragma once

// Xlib's default error handler ends the process. JUCE installs one that ignores
// errors while its display is open and puts back the one it found when it closes,
// and each copy of JUCE in a process (a host's and a plug-in's) does so on its own,
// so a late BadWindow from a window just destroyed could end a test. This sets a
// handler that ignores them, as JUCE's own does; set before JUCE opens its display,
// it is also the one JUCE puts back.

#include <dlfcn.h>

inline void ignoreXErrorsLikeJuce()
{
    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    if (x11 == nullptr)
        return;
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
        set ([] (void*, void*) { return 0; });
}
