/*
 * Carries out the temporary-file rewrite. run records the original's status and creates a uniquely
 * named sibling through outputFile. It then hands over to writeAndPlace, which writes the head,
 * the audio and the tail, and renames the result over the original once the path still matches the
 * parsed file. A throw anywhere in writeAndPlace closes and removes the temporary file before
 * rethrowing. The folder is synced only after a successful rename.
 */
#include "TemporaryFileRewrite.h"

#include "ChunkExceptions.h"

TemporaryFileRewrite::TemporaryFileRewrite(Chunk_Global& global)
    : global_(global)
{
}

void TemporaryFileRewrite::run(const std::function<void()>& copyAudio)
{
    // The input file's status is taken first, so its permission bits can be copied onto the new
    // file.
    FileStatus original;
    if (!global_.inputFile.status(original))
    {
        throw exception_read();
    }
    Plain_File& output = global_.outputFile;
    if (!output.createUnique(global_.fileName + ".tmp."))
    {
        throw exception_write("Can not create temporary file");
    }
    // The name is kept so the temporary file can still be removed by name after output is closed.
    const std::string temporaryName = output.name();
    try
    {
        writeAndPlace(copyAudio, original.permissions, temporaryName);
    }
    catch (...)
    {
        output.close();
        Plain_File::remove(temporaryName);
        throw;
    }
    // This sits outside the try: when it throws, the new file has already replaced the original
    // and must not be removed.
    if (!Plain_File::syncFolderOf(global_.fileName))
    {
        throw exception_write("The file is saved, but its folder can not be synced: the change may not survive a "
                              "power failure");
    }
}

void TemporaryFileRewrite::writeAndPlace(const std::function<void()>& copyAudio, unsigned permissions,
                                         const std::string& temporaryName)
{
    const char* const writeFailure = "Can not write temporary file";
    Plain_File& output = global_.outputFile;
    // Long zero runs become holes: a sparse original stays sparse.
    if (!global_.headBuffer.writeIntoNewFile(output, 0))
    {
        throw exception_write(writeFailure);
    }
    copyAudio();
    const DataPlace& place = global_.dataPlace.value();
    // The tail starts right after the audio copyAudio wrote: a 44-byte head and a 1000-byte
    // payload put it at offset 1044.
    if (!global_.tailBuffer.writeIntoNewFile(output, global_.headBuffer.size() + place.payloadSize))
    {
        throw exception_write(writeFailure);
    }
    // Permissions before the sync, so that they reach the disk with the bytes.
    if (!output.setPermissions(permissions) || !output.sync() || !output.close())
    {
        throw exception_write(writeFailure);
    }
    global_.inputFile.close();

    // The check runs after all writing, just before the rename, so it covers any change made while
    // the copy was running.
    FileStatus current;
    if (!Plain_File::pathStatus(global_.fileName, current) || !global_.isFileAsRead(current))
    {
        throw exception_write(fileChangedSinceReadText);
    }
    if (!Plain_File::rename(temporaryName, global_.fileName))
    {
        throw exception_write("Temporary file can't be renamed");
    }
}
