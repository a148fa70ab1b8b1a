/*
 * Turns assembler source into heap blocks that the script loaders and test objects can use, and
 * starts and stops the script tables around each test. Source goes through Assembled, whose bytes
 * are copied into a block and then loaded as an image, relocated and registered as a blob, or run
 * directly by a TestScriptObject. Failures are reported with EXPECT, so a helper carries on after
 * one and still returns a value.
 */
#include "script_fixture.h"

#include "core/heap_layer.h"
#include "god/god_asset_factory.h"
#include "script/objects/handle_table.h"
#include "script/vm/script_code_check.h"
#include "script/image/script_image.h"
#include "script/image/script_resources.h"
#include "script/vm/script_vm.h"

#include <cstring>

scriptasm::Output Assembled(const std::string& source) {
    scriptasm::Output out;
    std::string error;
    EXPECT_TRUE(scriptasm::Assemble(source, out, error)) << error;
    return out;
}

bool InstallImage(const std::vector<std::uint8_t>& bytes) {
    // An empty input still gets a one-byte block, and the copy is skipped because data() of an
    // empty vector may be null.
    void* block = MemAllocRaw(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
    return LoadScriptImage(block, static_cast<std::uint32_t>(bytes.size()));
}

bool InstallImage(const std::string& source) { return InstallImage(Assembled(source).bytes); }

BlobBlock::BlobBlock(const std::vector<std::uint8_t>& bytes)
    : m_block(MemAllocRaw(bytes.size() ? bytes.size() : 1)), m_size(static_cast<std::uint32_t>(bytes.size())) {
    if (!bytes.empty()) std::memcpy(m_block, bytes.data(), bytes.size());
}

BlobBlock::~BlobBlock() { MemFreeRaw(m_block); }

TestScriptObject::TestScriptObject(const std::string& code, bool checked) {
    assembled = Assembled("blob raw\n" + code);
    m_block = new BlobBlock(assembled.bytes);
    m_kind = 3;
    // The block must exist by now, as GetCodeSpan reads it; m_kinds is still null in the span that
    // is checked.
    if (checked) {
        ScriptCodeSpan span = GetCodeSpan();
        m_kinds = ScriptCheckCode(span.words, span.count);
    }
    Restart();
}

TestScriptObject::~TestScriptObject() {
    ScriptFreeCodeKinds(m_kinds);
    delete m_block;
}

ScriptCodeSpan TestScriptObject::GetCodeSpan() const {
    // The raw blob's words after its 4-byte header.
    const auto* words = static_cast<const std::uint32_t*>(m_block->data());
    // Header plus one word is the least that holds code. A 20-byte blob gives 20 / 4 - 1 = 4
    // words.
    if (m_block->size() < 8) return {};
    return ScriptCodeSpan{words + 1, m_block->size() / 4 - 1, m_kinds};
}

void TestScriptObject::Restart() {
    SetIP(GetCodeSpan().words);
    SetStackPointer(stack);
    SetFrame(stack);
}

std::uint32_t TestScriptObject::Label(const std::string& name) const {
    auto it = assembled.blobLayout.labels.find(name);
    EXPECT_NE(it, assembled.blobLayout.labels.end()) << name;
    // Labels are byte offsets that include the header: offset 12 becomes word (12 - 4) / 4 = 2. An
    // unknown name fails the test and gives 0.
    return it == assembled.blobLayout.labels.end() ? 0 : (it->second - 4) / 4;
}

void ForgetGodMakers() {
    for (int type = 1; type < kGodAssetTypeCount; ++type) GodAssetUnregisterType(type);
}

void ScriptTest::SetUp() {
    HandleTableStart();
    ScriptVMStart();
    ScriptResourcesStart();
}

// Stops in the reverse order of SetUp.
void ScriptTest::TearDown() {
    ScriptResourcesStop();
    ScriptVMStop();
    HandleTableStop();
}

const ScriptBlob* RegisteredBlob::Register(const std::string& source, const std::string& defines,
                                           std::vector<RegisteredBlob>& kept) {
    const std::size_t line = source.find('\n');
    const std::string withDefines = source.substr(0, line + 1) + defines + source.substr(line + 1);
    RegisteredBlob r;
    r.block = std::make_unique<BlobBlock>(Assembled(withDefines).bytes);
    r.blob = std::make_unique<ScriptBlob>();
    EXPECT_TRUE(RelocateScriptBlob(*r.blob, r.block->data(), r.block->size(), "test blob"));
    const ScriptBlob* registered = nullptr;
    switch (r.blob->type) {
        case eScriptBlobPerformance: registered = RegisterPerformanceDef(r.blob.get()); break;
        case eScriptBlobClass: registered = RegisterScriptClass(r.blob.get()); break;
        case eScriptBlobDataFile: registered = RegisterScriptDataFile(r.blob.get()); break;
        case eScriptBlobTask: registered = RegisterTaskDef(r.blob.get()); break;
        default: break;
    }
    EXPECT_EQ(registered, r.blob.get()) << "blob not registered";
    // Moving the entry moves only its unique_ptrs, so the registered blob keeps its address. The
    // entry in kept has to outlive the registration.
    kept.push_back(std::move(r));
    return registered;
}

void RegisteredBlob::Drop() {
    // Unregistered first, while the blob is still intact; the block itself is freed with the
    // entry.
    UnregisterScriptBlob(blob.get());
    ReleaseScriptBlob(*blob);
}
