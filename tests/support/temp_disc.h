#pragma once
// A disc folder for a test: a fresh temporary directory that becomes the
// disc root, with the engine's file-function table pointing at the disc
// file system. Removed again when the fixture ends.

#include <cstddef>
#include <string>
#include <vector>

class TempDisc {
public:
    TempDisc();
    ~TempDisc();
    TempDisc(const TempDisc&) = delete;
    TempDisc& operator=(const TempDisc&) = delete;

    // Writes a file below the root; the path uses '/' and is created as given.
    void Write(const std::string& relPath, const std::string& bytes) const;
    void Write(const std::string& relPath, const std::vector<unsigned char>& bytes) const;
    const std::string& Root() const { return m_root; }
    std::string HostPath(const std::string& relPath) const { return m_root + "/" + relPath; }

private:
    std::string m_root;
};
