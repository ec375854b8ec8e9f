// Calls Ardour 7.3's own AVX-512 mix routine on buffers with guard bytes behind them and
// reports every call that writes past dst[n - 1]: the host-side write behind the heap
// aborts seen at the end of headless exports (with any instrument, and with none).
//   g++ -O1 -rdynamic ArdourMixProbe.cpp -ldl -o ardour-mix-probe
//   LD_LIBRARY_PATH=/usr/lib/ardour7 ./ardour-mix-probe
//   LD_LIBRARY_PATH=/usr/lib/ardour7 ./ardour-mix-probe x86_sse_avx_mix_buffers_no_gain   # the AVX routine: no finding
// Ardour picks the AVX routines instead with ARDOUR_FPU_FLAGS=63.
#include <dlfcn.h>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
using Mix = void (*)(float*, const float*, unsigned);
int main (int argc, char** argv)
{
    void* lib = dlopen ("/usr/lib/ardour7/libardour.so.3", RTLD_LAZY);
    if (! lib) { std::printf ("dlopen: %s\n", dlerror()); return 2; }
    const char* name = argc > 1 ? argv[1] : "_Z31x86_avx512f_mix_buffers_no_gainPfPKfj";
    auto mix = (Mix) dlsym (lib, name);
    if (! mix) { std::printf ("no %s\n", name); return 2; }
    alignas (64) static unsigned char dstMem[8192 + 256], srcMem[8192 + 256];
    int bad = 0, calls = 0;
    for (unsigned n : { 1024u, 1000u, 768u, 256u, 96u, 17u, 16u, 15u, 1u })
        for (int da = 0; da < 64; da += 4)
            for (int sa = 0; sa < 64; sa += 4)
            {
                std::memset (dstMem, 0x3f, sizeof dstMem);   // guard pattern
                auto* dst = (float*) (dstMem + 64 + da);
                auto* src = (float*) (srcMem + 64 + sa);
                for (size_t i = 0; i < sizeof srcMem / 4; ++i) ((float*) srcMem)[i] = 1.0f;
                for (unsigned i = 0; i < n; ++i) dst[i] = 0.0f;
                mix (dst, src, n);
                ++calls;
                int after = 0, before = 0;
                for (unsigned char* p = (unsigned char*) (dst + n); p < dstMem + sizeof dstMem; ++p) if (*p != 0x3f) after = (int) (p - (unsigned char*) (dst + n)) + 1;
                for (unsigned char* p = dstMem; p < (unsigned char*) dst; ++p) before += *p != 0x3f;
                if (after || before)
                {
                    if (bad++ < 100000)
                        std::printf ("n=%u dst%%64=%d src%%64=%d: %d bytes reach past the end, %d before the start\n",
                                     n, (int) ((uintptr_t) dst % 64), (int) ((uintptr_t) src % 64), after, before);
                }
            }
    std::printf ("%s: %d of %d calls wrote outside [dst, dst + n)\n", name, bad, calls);
    return bad ? 1 : 0;
}

// libardour names a few symbols of Ardour's VST support library; the probe calls none of them.
extern "C" void _Z10vstfx_exitv() {}
extern "C" void _Z20vstfx_destroy_editorP9_VSTState() {}
extern "C" void _Z10vstfx_initPv() {}
