#pragma once
// The tread animation: a UV animation named "VTrack" in the level's
// UV-animation dictionary, one second long, from the identity transform to
// the identity moved by (0, -1). A tread's scroll offset is its time.

struct RpUVAnim;

namespace VTrack {

inline constexpr const char* kName = "VTrack";
// The dictionary's "VTrack", made and added when it has none; none without
// a dictionary.
RpUVAnim* Init();

}  // namespace VTrack
