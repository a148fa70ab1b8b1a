#pragma once
// Fixtures of the script suite: images and blobs written with the
// assembler, and a small script object to run code on.

#include "script/image/script_blobs.h"
#include "script/objects/script_object.h"
#include "scriptasm/script_assembler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The bytes of an image or blob source; fails the test on an error.
scriptasm::Output Assembled(const std::string& source);
// Hands a copy of the bytes to the image loader, as the chunk reader does.
bool InstallImage(const std::vector<std::uint8_t>& bytes);
bool InstallImage(const std::string& source);

// A block of the heap layer holding a copy of the bytes, freed with it.
class BlobBlock {
public:
    explicit BlobBlock(const std::vector<std::uint8_t>& bytes);
    ~BlobBlock();
    BlobBlock(const BlobBlock&) = delete;
    BlobBlock& operator=(const BlobBlock&) = delete;
    void* data() const { return m_block; }
    std::uint32_t size() const { return m_size; }

private:
    void* m_block;
    std::uint32_t m_size;
};

// A blob assembled from its source, with the defines put after the source's
// first line, relocated and registered by its type; Drop unregisters it.
struct RegisteredBlob {
    std::unique_ptr<BlobBlock> block;
    std::unique_ptr<ScriptBlob> blob;

    // Fails the test when the blob does not relocate or register; the blob
    // as registered, none then.
    static const ScriptBlob* Register(const std::string& source, const std::string& defines,
                                      std::vector<RegisteredBlob>& kept);
    void Drop();
};

// A script object running the code of a raw blob: a 16-cell stack, a
// 4-cell data record. With checked, its code goes through the load-time
// check as a relocated blob's does.
class TestScriptObject : public ScriptObject {
public:
    explicit TestScriptObject(const std::string& code, bool checked = false);
    ~TestScriptObject() override;

    ScriptCodeSpan GetCodeSpan() const override;
    ScriptCellSpan GetStackSpan() const override { return {const_cast<ScriptCell*>(stack), kStackCells}; }
    ScriptCellSpan GetDataRecord() const override { return {const_cast<ScriptCell*>(data), 4}; }

    // Runs from the first word with an empty stack.
    void Restart();
    int Depth() const { return static_cast<int>(GetStackPointer() - stack); }
    std::int32_t IntAt(int cell) const { return static_cast<std::int32_t>(stack[cell]); }
    float FloatAt(int cell) const { return CellToFloat(stack[cell]); }
    std::uint32_t Label(const std::string& name) const;  // word index of a label

    static constexpr std::uint32_t kStackCells = 16;
    ScriptCell stack[kStackCells] = {};
    ScriptCell data[4] = {};
    scriptasm::Output assembled;

private:
    BlobBlock* m_block;
    std::uint32_t* m_kinds = nullptr;
};

// Forgets every registered record maker of the database, so that a suite
// that registers makers leaves none behind for the next.
void ForgetGodMakers();

// Handle table, VM and resource tables started, log lines kept.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};
