#include "windows/app/tests/NoticeTestSupport.h"

#include "core/KMBDataQueueMgr.h"
#include "core/KMBMemPool.h"
#include "core/KMBSingleton.h"
#include "windows/app/settings/CLanguageConfig.h"
#include "windows/app/util/TextUtils.h"
#include "windows/app/util/ZipUtils.h"
#include "windows/device/KMBLog.h"
#include "windows/ui/UIlib.h"

namespace {

KMBLogContext* g_logContext = nullptr;

}  // namespace

ToolTip_Fun* FreshToolTip()
{
    ToolTip_Fun::DeleteInstance();
    KMBSingleton<ToolTip_Fun>::ResetForTest();
    return ToolTip_Fun::GetInstance();
}

std::string ImgResZipPath() { return WideToAnsi(GetModuleDir()) + "\\ImgRes.zip"; }

UnpackedResources::UnpackedResources()
{
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    m_previous = current;
    if (UnzipToFolder(ImgResZipPath().c_str(), m_folder.string().c_str()) != 0) return;
    if (!SetCurrentDirectoryA(m_folder.string().c_str())) return;
    DuiLib::CPaintManagerUI::SetResourcePath(L"ImgRes");
    CLanguageConfig::Init();
    m_ready = FileExists(LanguageFile());
}

UnpackedResources::~UnpackedResources() { SetCurrentDirectoryA(m_previous.c_str()); }

std::string UnpackedResources::LanguageFile() const
{
    return m_folder.string(LanguageFilePath(CLanguageConfig::GetLanguage()));
}

LogLines::LogLines()
{
    if (InitMemPool() != 0 || CreateDataQueueMgr() != 0) return;
    g_logContext = CreateLogContext();
    m_ready = g_logContext != nullptr;
}

LogLines::~LogLines()
{
    Take();
    FreeLogContext(g_logContext);
    g_logContext = nullptr;
    DestroyDataQueueMgr();
    ExitMemPool();
}

std::vector<std::string> LogLines::Take()
{
    std::vector<std::string> lines;
    RingQ* queue = GetDataQueue(kQueueLog);
    if (!m_ready || !queue) return lines;
    while (true) {
        void* item = nullptr;
        uint32_t count = 0;
        if (DeRingQ(queue, &item, 1, &count) != 0 || count == 0) break;
        auto* node = static_cast<MemNode*>(item);
        std::string line(reinterpret_cast<const char*>(node->data), static_cast<size_t>(node->data_len));
        KMB_MEM_FREE(node);
        // "[LEVEL]YYYY-MM-DD hh:mm:ss.mmm: text\r\n"
        const size_t textStart = line.find(": ");
        if (textStart != std::string::npos) line = line.substr(textStart + 2);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    return lines;
}
