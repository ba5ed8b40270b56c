// A recorder that sizes its file and then fills it through a shared mapping:
// after the sizing, nothing is written with write(), so the folder watch
// sees no modification, while the mapping keeps the file open for writing.
// It sizes the file through an open of its own, closed again, makes the
// marker file once its first part is written, and lets the mapping go once
// the release file exists (or a minute passed), so that a test decides when
// the recording ends.
//
//   tapemill_mmap_writer <file> <bytes> <parts> <pause between parts, ms> <marker> <release>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 7)
        return 2;
    const char* path = argv[1];
    const std::size_t bytes = std::strtoull(argv[2], nullptr, 10);
    const int parts = std::atoi(argv[3]);
    const int pauseMs = std::atoi(argv[4]);
    if (bytes == 0 || parts <= 0)
        return 2;
    int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::ftruncate(fd, off_t(bytes)) != 0)
        return 1;
    ::close(fd);
    fd = ::open(path, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 1;
    void* mapping = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd); // the mapping holds the file
    if (mapping == MAP_FAILED)
        return 1;
    const std::size_t part = (bytes + std::size_t(parts) - 1) / std::size_t(parts);
    for (int i = 0; i < parts; ++i) {
        const std::size_t at = std::size_t(i) * part;
        std::memset(static_cast<char*>(mapping) + at, 'a' + i % 26, std::min(part, bytes - at));
        if (i == 0)
            ::close(::open(argv[5], O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ::usleep(useconds_t(pauseMs) * 1000);
    }
    for (int waited = 0; ::access(argv[6], F_OK) != 0 && waited < 3000; ++waited)
        ::usleep(20000);
    ::munmap(mapping, bytes);
    return 0;
}
