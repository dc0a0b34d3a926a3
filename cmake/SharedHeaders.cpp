// The source file that the shared precompiled headers are built for (mivo_speed_up_build); it holds nothing.
