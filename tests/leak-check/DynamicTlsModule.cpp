// A library with thread-local data and nothing else. Loaded with dlopen, it gets no room in the
// threads' static TLS: the C library allocates its block with malloc on each thread's first access,
// through __tls_get_addr.

// 48 bytes, aligned as malloc aligns (16), so that the C library's malloc gets exactly the size of
// the module's TLS segment and hands its block out unchanged.
alignas(16) thread_local unsigned char dynamicTlsData[48];

extern "C" __attribute__((visibility("default"))) unsigned char* dynamicTlsBlock()
{
    return dynamicTlsData;
}
