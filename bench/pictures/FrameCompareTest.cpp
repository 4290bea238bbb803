/*
 * Tests the frame comparison from end to end: the pass threshold on hand-built pictures, the
 * decoding of PNG files written with libpng, the pairing of folders across threads, and the choice
 * of the worst frame. rgbPicture builds the reference content and writePng turns a Picture into a
 * file. TempFolder gives each file-based test its own directory, which is removed when the test
 * ends.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FrameCompare.h"

namespace fs = std::filesystem;
using framecompare::Difference;
using framecompare::FrameResult;
using framecompare::Picture;

namespace {

Picture rgbPicture(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.channels = 3;
  p.values.resize(static_cast<size_t>(width) * height * 3);
  // Values run from 40 to 209, so the deltas used below (+4, -30, +9, and +215 on a value of 40)
  // never wrap around a byte.
  for (size_t i = 0; i < p.values.size(); ++i) p.values[i] = static_cast<uint8_t>(40 + i % 170);
  return p;
}

// Writes 8 bits per channel; colorType must match picture.channels, since each row is cut from
// values as size / height bytes.
void writePng(const fs::path& path, const Picture& picture, int colorType) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // An assertion failure here returns from writePng only, not from the calling test.
  ASSERT_NE(file, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_set_IHDR(png, info, picture.width, picture.height, 8, colorType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = picture.values.size() / picture.height;
  for (int y = 0; y < picture.height; ++y) png_write_row(png, picture.values.data() + stride * y);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/lh-frame-compare-XXXXXX";
    // mkdtemp replaces the XXXXXX with a unique name and creates the directory.
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ignored;
    // Errors are ignored, so the destructor never throws.
    fs::remove_all(path_, ignored);
  }
  fs::path sub(const std::string& name) const {
    // create_directories does nothing for a folder that already exists, so sub can be called twice
    // with the same name.
    fs::create_directories(path_ / name);
    return path_ / name;
  }

 private:
  fs::path path_;
};

}  // namespace

// A 25 x 40 RGB picture has 3000 values: 3 of them may be off, 4 may not.
TEST(FrameCompare, PicturesAreTheSameWhenNineHundredNinetyNinePerMilleAreWithinThree) {
  struct Case {
    const char* what;
    int changedValues;  // -1: every value
    int delta;
    bool passes;
    int largest;
  };
  const Case cases[] = {
      {"identical", 0, 0, true, 0},
      {"every value off by the tolerance", -1, 3, true, 3},
      {"every value off by one more", -1, 4, false, 4},
      {"exactly 0.1 % off by more", 3, 4, true, 4},
      {"one value more than 0.1 %", 4, 4, false, 4},
      {"darker, not only brighter", 4, -30, false, 30},
      {"one value off by all it can be", 1, 215, true, 215},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture base = rgbPicture(25, 40);
    Picture changed = base;
    const size_t count = c.changedValues < 0 ? changed.values.size() : static_cast<size_t>(c.changedValues);
    // Spread over the picture, not only its first row.
    for (size_t i = 0; i < count; ++i) {
      // 997 is prime and does not divide 3000, so the first 3000 indices are distinct: the
      // every-value case touches each value once, and no case changes one value twice.
      uint8_t& v = changed.values[(i * 997) % changed.values.size()];
      // In the one-value case, index 0 holds 40, which becomes 255 for a difference of 215.
      v = static_cast<uint8_t>(v + c.delta);
    }
    const Difference d = framecompare::comparePictures(base, changed);
    // Every case keeps the same shape, so all 3000 values are compared.
    EXPECT_EQ(d.values, 3000u);
    EXPECT_EQ(d.passes(), c.passes);
    EXPECT_EQ(d.largest, c.largest);
  }
}

TEST(FrameCompare, PicturesOfDifferentShapesFailWithTheReason) {
  const Difference taller = framecompare::comparePictures(rgbPicture(4, 4), rgbPicture(4, 5));
  EXPECT_FALSE(taller.passes());
  EXPECT_EQ(taller.problem, "sizes differ: 4x4x3 against 4x5x3");
  Picture withAlpha = rgbPicture(4, 4);
  withAlpha.height = 3;
  // 4 x 3 x 4 = 48 bytes, the same as 4 x 4 x 3, so only the shape check can tell the two apart.
  withAlpha.channels = 4;  // as many bytes as 4 x 4 RGB, laid out otherwise
  EXPECT_FALSE(framecompare::comparePictures(rgbPicture(4, 4), withAlpha).passes());
}

TEST(FrameCompare, DecodesRgbGreyAndRefusesWhatIsNoPng) {
  TempFolder temp;
  const fs::path dir = temp.sub("files");
  const Picture rgb = rgbPicture(7, 5);
  writePng(dir / "rgb.png", rgb, PNG_COLOR_TYPE_RGB);
  Picture decoded;
  std::string error;
  ASSERT_TRUE(framecompare::decodePng(dir / "rgb.png", decoded, error)) << error;
  EXPECT_EQ(decoded.width, 7);
  EXPECT_EQ(decoded.height, 5);
  // An unchanged RGB file decodes to the same bytes it was written from.
  EXPECT_EQ(decoded.values, rgb.values);

  Picture grey;
  grey.width = 2;
  grey.height = 1;
  grey.channels = 1;
  grey.values = {10, 200};
  writePng(dir / "grey.png", grey, PNG_COLOR_TYPE_GRAY);
  ASSERT_TRUE(framecompare::decodePng(dir / "grey.png", decoded, error)) << error;
  EXPECT_EQ(decoded.channels, 3);
  // Grey is expanded to three equal channels.
  EXPECT_EQ(decoded.values, (std::vector<uint8_t>{10, 10, 10, 200, 200, 200}));

  // A frame cut short while it was written, and a file that is not a PNG.
  std::ifstream whole(dir / "rgb.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
  // Half of a valid file: libpng fails while reading, and the message comes through onPngError.
  std::ofstream(dir / "cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  std::ofstream(dir / "text.png") << "not a picture";
  for (const char* name : {"cut.png", "text.png", "absent.png"}) {
    SCOPED_TRACE(name);
    // Cleared first, so each file must set its own message.
    error.clear();
    EXPECT_FALSE(framecompare::decodePng(dir / name, decoded, error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(FrameCompare, FoldersFailOnAChangedOrMissingFrameAndNameTheWorst) {
  TempFolder temp;
  const fs::path base = temp.sub("base");
  const fs::path changed = temp.sub("new");
  for (int k = 0; k < 3; ++k) {
    Picture p = rgbPicture(20, 10);
    // Six digits, as a frame name requires.
    const std::string name = "frame_00000" + std::to_string(k) + ".png";
    writePng(base / name, p, PNG_COLOR_TYPE_RGB);
    if (k == 1) {
      // 30 of the 600 values (20 x 10 x 3) change by 9, leaving 570 within the tolerance, which is
      // 95 %, with a largest difference of 9.
      for (size_t i = 0; i < 30; ++i) p.values[i * 7] = static_cast<uint8_t>(p.values[i * 7] + 9);  // 5 %
    } else if (k == 2) {
      p.values[5] = static_cast<uint8_t>(p.values[5] + 3);  // within the tolerance
    }
    writePng(changed / name, p, PNG_COLOR_TYPE_RGB);
  }
  // Frame 3 is only in the base folder, so it is reported as missing from the new capture.
  writePng(base / "frame_000003.png", rgbPicture(20, 10), PNG_COLOR_TYPE_RGB);
  // Not frames of a capture: ignored.
  std::ofstream(changed / "notes.txt") << "x";
  // Too short for a frame name; if it were accepted, it would replace frame 1 of the new folder.
  std::ofstream(changed / "frame_1.png") << "x";

  std::vector<FrameResult> results;
  std::string error;
  // Two threads over four frames: one extra thread plus the caller.
  ASSERT_TRUE(framecompare::compareFolders(base, changed, 2, results, error)) << error;
  ASSERT_EQ(results.size(), 4u);
  std::vector<long> failing;
  for (const FrameResult& r : results) {
    if (!r.difference.passes()) failing.push_back(r.number);
  }
  // Frame 2 differs by 3, within the tolerance, so only the changed frame 1 and the missing frame
  // 3 fail.
  EXPECT_EQ(failing, (std::vector<long>{1, 3}));
  EXPECT_EQ(framecompare::describeFrame(results[0], 2, 0), "frame 0 at 0.000 s: identical");
  // At 2 fps, frame 1 is at 500 ms.
  EXPECT_EQ(framecompare::describeFrame(results[1], 2, 0),
            "frame 1 at 0.500 s: 95.0000 % of values within 3/255, largest difference 9/255");
  EXPECT_EQ(framecompare::describeFrame(results[3], 30, 60000),
            "frame 3 at 60.100 s: missing from the new capture");
  // A frame that could not be compared outranks any share.
  EXPECT_EQ(framecompare::worstFrame(results)->number, 3);
  // Frame 3 is last because results are in frame order; without it, the 95 % frame is the worst.
  results.pop_back();
  EXPECT_EQ(framecompare::worstFrame(results)->number, 1);
}

TEST(FrameCompare, WorstFrameIsTheLowestShareThenTheLargestDifference) {
  auto frame = [](long number, uint64_t within, int largest) {
    FrameResult r;
    r.number = number;
    r.difference.values = 1000;
    r.difference.within = within;
    r.difference.largest = largest;
    return r;
  };
  EXPECT_EQ(framecompare::worstFrame({frame(0, 1000, 0), frame(1, 999, 4), frame(2, 1000, 3)})->number, 1);
  // The lower share is worse even with the smaller largest difference.
  EXPECT_EQ(framecompare::worstFrame({frame(0, 990, 5), frame(1, 999, 200)})->number, 0);
  // All shares are equal, so the largest difference, 3, picks frame 1.
  EXPECT_EQ(framecompare::worstFrame({frame(0, 1000, 2), frame(1, 1000, 3), frame(2, 1000, 1)})->number, 1);
  EXPECT_EQ(framecompare::worstFrame({}), nullptr);
}

TEST(FrameCompare, NothingToCompareIsAnError) {
  TempFolder temp;
  std::vector<FrameResult> results;
  std::string error;
  // Both folders are empty: listing succeeds, but no pair exists.
  EXPECT_FALSE(framecompare::compareFolders(temp.sub("a"), temp.sub("b"), 1, results, error));
  EXPECT_NE(error.find("no frames"), std::string::npos);
  error.clear();
  // The directory iterator's error code reports the absent folder.
  EXPECT_FALSE(framecompare::compareFolders(temp.sub("a") / "absent", temp.sub("b"), 1, results, error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
}
