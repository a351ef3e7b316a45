#pragma once
// The embedded page: a constant table of brotli streams, generated at build
// time from dist/ (scripts/pack-assets.mjs), with the policy hashes of its
// scripts and of each HTML page's inline scripts and styles.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qm::host {

struct Asset {
  std::string_view key;        // path from the page root, beginning with "/"
  const unsigned char* data;   // one complete brotli stream
  std::size_t size;            // compressed size
  std::size_t raw_size;        // size of the decompressed content
};

struct InlineHash {
  std::string_view page;  // an HTML key
  bool style;             // false: inline script; true: inline style
  std::string_view hash;  // "'sha256-<base64>'"
};

struct AssetTable {
  const Asset* assets = nullptr;
  std::size_t asset_count = 0;
  const std::string_view* script_hashes = nullptr;  // one per ".js" asset
  std::size_t script_hash_count = 0;
  const InlineHash* inline_hashes = nullptr;
  std::size_t inline_hash_count = 0;
};

// The table built into this executable.
const AssetTable& embedded_assets();

// Constant-time lookup by key.
class AssetIndex {
 public:
  explicit AssetIndex(const AssetTable& table);
  const Asset* find(std::string_view key) const;
  std::size_t size() const { return by_key_.size(); }
  std::vector<std::string> script_hashes() const;
  std::vector<std::string> inline_hashes(std::string_view page, bool style) const;

 private:
  const AssetTable* table_;
  std::unordered_map<std::string_view, const Asset*> by_key_;
};

// Decompresses one asset; nullopt when the stream is damaged.
std::optional<std::string> decompress(const Asset& asset);

}  // namespace qm::host
