/*
 * Holds the texts that the updater's operations return as their errors. Fixed sentences are
 * constants, several of them shared by different causes, and version_mismatch builds its sentence
 * from the two versions that differ.
 */
#pragma once
// Every sentence of the updater, written once.
#include <string>

namespace qm::update {

inline constexpr const char* kNoEndpoints = "Updater does not have any endpoints set.";
// Covers a failed or oversized fetch of the feed as well as a feed that read_feed refuses.
inline constexpr const char* kFeedUnreadable = "Could not fetch a valid release JSON from the remote";
inline constexpr const char* kInvalidEndpoint = "The updater endpoint is not a valid address.";
inline constexpr const char* kInsecureEndpoint =
    "The configured updater endpoint must use a secure protocol like `https`.";
// Returned only after the signature itself has been verified.
inline constexpr const char* kNoSignedVersion =
    "The update signature does not specify the version it was signed for, which `requireSignedVersion` requires. "
    "Re-sign and re-publish this release, or disable `requireSignedVersion`.";
// One sentence for the whole install step, from a relative program path to a package that is no
// program for this system.
inline constexpr const char* kInstallFailed = "Failed to install package";
// Also given when the package exceeds its size cap.
inline constexpr const char* kDownloadFailed = "Could not download the update. Try again when you\u2019re online.";
inline constexpr const char* kSignatureNotBase64 = "The update signature is not valid Base64.";
inline constexpr const char* kSignatureUnreadable = "The update signature is not a minisign signature.";
inline constexpr const char* kOtherKey = "The update was signed with another key than the updater\u2019s public key.";
// Stands for either check in verify_minisign: the file's signature or the one over the trusted
// comment.
inline constexpr const char* kSignatureInvalid = "The update signature does not match the downloaded package.";
// The resource id is not held, either because it was closed or because no check gave it out.
inline constexpr const char* kUnknownUpdate = "This update is no longer available. Check for updates again.";
// A second install is turned away at once and does not wait for the first.
inline constexpr const char* kInstallBusy = "An update is already being installed.";
// The built-in public key, checked when the updater is registered.
inline constexpr const char* kKeyNotBase64 = "The updater public key is not valid Base64.";
inline constexpr const char* kKeyNoKeyLine = "The updater public key has no key line.";
inline constexpr const char* kKeyNoComment = "The updater public key has no comment line.";
inline constexpr const char* kKeyNotEd25519 = "The updater public key is not an Ed25519 minisign key.";
inline constexpr const char* kKeyIdUnnamed = "The updater public key\u2019s comment does not name its key id.";

// verify_package compares the two as plain text, so versions that differ only in their build part
// end here too.
inline std::string version_mismatch(const std::string& signed_version, const std::string& announced) {
  return "The update was signed for version " + signed_version + " but the update endpoint announced version " +
         announced + ". The endpoint response may have been tampered with to force installing a different release.";
}

}  // namespace qm::update
