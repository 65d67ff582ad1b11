// The static code check of a bundle on disk (SecStaticCode): made from a path, its signature checked,
// its signing team read. Headless, a bundle's signature is its seal file,
// "Contents/_CodeSignature/CodeResources": a property list with the team identifier and the SHA-256
// of every file under Contents. The seal is valid when every file is there, unchanged, and nothing
// was added; on a Mac the system also proves who made the seal, which this model takes as given.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace mk {

class StaticCode {
public:
    // The system's status codes of these calls.
    static constexpr int32_t kSuccess = 0;
    static constexpr int32_t kSignatureFailed = -67061;  // errSecCSSignatureFailed
    static constexpr int32_t kUnsigned = -67062;         // errSecCSUnsigned
    static constexpr int32_t kNotFound = -67068;         // errSecCSStaticCodeNotFound

    // SecStaticCodeCreateWithPath: null (status kNotFound) when no bundle folder is there.
    static std::shared_ptr<StaticCode> createWithPath(const std::string& bundlePath, int32_t* status = nullptr);
    // SecStaticCodeCheckValidity: kSuccess, kUnsigned or kSignatureFailed.
    int32_t checkValidity() const;
    // The signing information's team identifier: "" unless the seal is valid.
    std::string teamIdentifier() const;

    // The stand-in of the codesign tool: seals the bundle as it is now for the team.
    static bool sign(const std::string& bundlePath, const std::string& teamIdentifier);

private:
    explicit StaticCode(std::string path) : path_(std::move(path)) {}
    int32_t check(std::string* team) const;

    std::string path_;
};

}  // namespace mk
