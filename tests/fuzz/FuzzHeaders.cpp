// The source file that the fuzz build's shared precompiled header is built for; it holds nothing.
