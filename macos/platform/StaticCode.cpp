#include "macos/platform/StaticCode.h"

#include <openssl/evp.h>

#include <filesystem>
#include <map>
#include <optional>

#include "macos/platform/PropertyList.h"
#include "macos/platform/RegularFile.h"
#include "macos/platform/Value.h"

namespace mk {

namespace {

namespace fs = std::filesystem;

const char kSealFolder[] = "Contents/_CodeSignature";
const char kSeal[] = "Contents/_CodeSignature/CodeResources";

// Far above any file an application bundle carries.
constexpr uint64_t kMaxSealedFileBytes = 1ULL << 30;

std::optional<std::string> Sha256OfFile(const fs::path& path)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!md || EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
    bool hashed = true;
    const bool read =
        RegularFile::read(path.string(), kMaxSealedFileBytes, [&](const char* bytes, size_t size) {
            hashed = EVP_DigestUpdate(md.get(), bytes, size) == 1;
            return hashed;
        });
    if (!read || !hashed) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(md.get(), digest, &length) != 1) return std::nullopt;
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 15];
    }
    return text;
}

// Every entry under Contents but the seal's own folder: a file by its digest, a symbolic link by
// where it points (never followed). Anything else cannot be sealed.
std::optional<std::map<std::string, std::string>> Contents(const fs::path& bundle)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    const fs::path contents = bundle / "Contents";
    if (!fs::is_directory(fs::symlink_status(contents, error))) return std::nullopt;
    fs::recursive_directory_iterator it(contents, fs::directory_options::none, error);
    if (error) return std::nullopt;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error) return std::nullopt;
        const fs::path relative = it->path().lexically_relative(bundle);
        const std::string name = relative.generic_string();
        if (name == kSealFolder) {
            it.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = it->symlink_status(error);
        if (error) return std::nullopt;
        if (fs::is_directory(status)) continue;
        if (fs::is_symlink(status)) {
            entries[name] = "link:" + fs::read_symlink(it->path(), error).generic_string();
            if (error) return std::nullopt;
        } else if (fs::is_regular_file(status)) {
            std::optional<std::string> digest = Sha256OfFile(it->path());
            if (!digest) return std::nullopt;
            entries[name] = *digest;
        } else {
            return std::nullopt;
        }
    }
    return entries;
}

}  // namespace

std::shared_ptr<StaticCode> StaticCode::createWithPath(const std::string& bundlePath, int32_t* status)
{
    std::error_code error;
    const bool there = !bundlePath.empty() && fs::is_directory(fs::symlink_status(bundlePath, error));
    if (status) *status = there ? kSuccess : kNotFound;
    if (!there) return nullptr;
    return std::shared_ptr<StaticCode>(new StaticCode(bundlePath));
}

int32_t StaticCode::check(std::string* team) const
{
    const fs::path bundle(path_);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(bundle / kSeal, error))) return kUnsigned;
    const std::optional<Value> seal = PropertyList::readFile((bundle / kSeal).string());
    if (!seal) return kSignatureFailed;
    const std::string* identifier = seal->get("TeamIdentifier").asString();
    const Value::Dictionary* sealed = seal->get("Files").asDictionary();
    if (!identifier || identifier->empty() || !sealed) return kSignatureFailed;
    const std::optional<std::map<std::string, std::string>> now = Contents(bundle);
    if (!now || !now->count("Contents/Info.plist") || now->size() != sealed->size()) return kSignatureFailed;
    for (const auto& [name, digest] : *now) {
        auto it = sealed->find(name);
        if (it == sealed->end()) return kSignatureFailed;
        const std::string* kept = it->second.asString();
        if (!kept || *kept != digest) return kSignatureFailed;
    }
    if (team) *team = *identifier;
    return kSuccess;
}

int32_t StaticCode::checkValidity() const { return check(nullptr); }

std::string StaticCode::teamIdentifier() const
{
    std::string team;
    return check(&team) == kSuccess ? team : std::string();
}

bool StaticCode::sign(const std::string& bundlePath, const std::string& teamIdentifier)
{
    const fs::path bundle(bundlePath);
    const std::optional<std::map<std::string, std::string>> now = Contents(bundle);
    if (!now || teamIdentifier.empty()) return false;
    Value::Dictionary files;
    for (const auto& [name, digest] : *now) files[name] = Value(digest);
    std::error_code error;
    fs::create_directories(bundle / kSealFolder, error);
    if (error) return false;
    Value::Dictionary seal;
    seal["TeamIdentifier"] = Value(teamIdentifier);
    seal["Files"] = Value(std::move(files));
    return PropertyList::writeFile((bundle / kSeal).string(), Value(std::move(seal)));
}

}  // namespace mk
