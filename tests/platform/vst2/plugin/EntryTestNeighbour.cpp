// A shared library the entry test plug-in links, copied beside it: the plug-in must find it there.
__attribute__((visibility("default"))) int entryTestNeighbourId()
{
    return 0x4E656967; // 'Neig'
}
