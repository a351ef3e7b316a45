/*
 * Looks up embedded files by key, collects their policy hashes and unpacks them. An AssetIndex
 * copies no content: its map holds views and pointers into the table it was given, so the table
 * and its arrays must outlive it.
 */
#include "host/assets.h"

#include <brotli/decode.h>

namespace qm::host {

AssetIndex::AssetIndex(const AssetTable& table) : table_(&table) {
  by_key_.reserve(table.asset_count);
  // emplace keeps the first entry if a key occurs twice.
  for (std::size_t i = 0; i < table.asset_count; ++i) by_key_.emplace(table.assets[i].key, &table.assets[i]);
}

const Asset* AssetIndex::find(std::string_view key) const {
  auto it = by_key_.find(key);
  return it == by_key_.end() ? nullptr : it->second;
}

std::vector<std::string> AssetIndex::script_hashes() const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table_->script_hash_count; ++i) out.emplace_back(table_->script_hashes[i]);
  return out;
}

std::vector<std::string> AssetIndex::inline_hashes(std::string_view page, bool style) const {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < table_->inline_hash_count; ++i) {
    const auto& h = table_->inline_hashes[i];
    // Both the page and the kind must match, so script and style hashes never mix.
    if (h.page == page && h.style == style) out.emplace_back(h.hash);
  }
  return out;
}

std::optional<std::string> decompress(const Asset& asset) {
  std::string out;
  out.resize(asset.raw_size);
  // Goes in as the room available and comes back as the number of bytes written. A stream giving
  // 90 bytes for a raw_size of 100 fails the comparison below, and one giving 120 runs out of
  // room.
  std::size_t decoded = asset.raw_size;
  if (asset.raw_size == 0) {
    // An empty file still has a valid (tiny) stream; decode into a scratch byte.
    char scratch = 0;
    decoded = 0;
    auto r = BrotliDecoderDecompress(asset.size, asset.data, &decoded, reinterpret_cast<uint8_t*>(&scratch));
    if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != 0) return std::nullopt;
    return std::string();
  }
  auto r = BrotliDecoderDecompress(asset.size, asset.data, &decoded, reinterpret_cast<uint8_t*>(out.data()));
  if (r != BROTLI_DECODER_RESULT_SUCCESS || decoded != asset.raw_size) return std::nullopt;
  return out;
}

}  // namespace qm::host
