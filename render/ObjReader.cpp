#include "render/ObjReader.h"

#include <charconv>
#include <sstream>

#include "render/Mesh.h"
#include "render/VertexBuffer.h"
#include "base/Files.h"
#include "base/Log.h"

using demomath::Vector3;

namespace {

// One stream for every number of a file: building a stream per number
// costs more than reading the number.
class NumberReader {
 public:
  float readFloat(const std::string& text) {
    float value = 0.0f;
    return read(text, value) ? value : 0.0f;
  }

 private:
  template <typename T>
  bool read(const std::string& text, T& value) {
    stream_.clear();
    stream_.str(text);
    return static_cast<bool>(stream_ >> value);
  }
  std::istringstream stream_;
};

const std::string& tokenAt(const std::vector<std::string>& tokens, std::size_t index) {
  static const std::string empty;
  return index < tokens.size() ? tokens[index] : empty;
}

// x, y and z from tokens 1 to 3, divided by w when the line has exactly five
// tokens (w defaults to 1).
Vector3 readPoint(const std::vector<std::string>& tokens, NumberReader& numbers) {
  const float x = numbers.readFloat(tokenAt(tokens, 1));
  const float y = numbers.readFloat(tokenAt(tokens, 2));
  const float z = numbers.readFloat(tokenAt(tokens, 3));
  const float w = tokens.size() == 5 ? numbers.readFloat(tokens[4]) : 1.0f;
  return Vector3(x / w, y / w, z / w);
}

// A negative index counts back from the last of `count` entries read so far;
// one that reaches before the first entry becomes -1, which names nothing.
int resolveIndex(int index, std::size_t count) {
  if (index >= 0) return index;
  const long long absolute = static_cast<long long>(count) + index + 1;
  return absolute >= 1 ? static_cast<int>(absolute) : -1;
}

// An index part read as a stream reads an int (optional sign, digits,
// trailing characters ignored, out of range fails), without a stream: a big
// mesh has millions of them.
int parseIndex(const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') return 0;
  }
  int value = 0;
  const auto result = std::from_chars(begin, end, value);
  return result.ec == std::errc() ? value : 0;
}

}  // namespace

FaceVertex parseFaceVertex(const std::string& token) {
  FaceVertex result;
  const std::size_t slash = token.find('/');
  if (slash == std::string::npos) {
    result.position = parseIndex(token);
    return result;
  }
  result.position = parseIndex(token.substr(0, slash));
  const std::string rest = token.substr(slash + 1);
  const std::size_t second = rest.find('/');
  if (second == std::string::npos) {
    result.texcoord = parseIndex(rest);
    result.normal = result.texcoord;
  } else {
    result.texcoord = parseIndex(rest.substr(0, second));
    result.normal = parseIndex(rest.substr(second + 1));
  }
  return result;
}

std::unique_ptr<Mesh> parseObj(const std::vector<std::string>& lines, const std::string& name) {
  auto mesh = std::make_unique<Mesh>();
  mesh->reset();
  mesh->name = name;
  logEntry("Parsing mesh ", name);

  NumberReader numbers;
  std::vector<std::string> tokens;
  for (const std::string& line : lines) {
    tokens.clear();
    splitTokens(line, tokens);
    if (tokens.empty()) continue;
    const std::string& kind = tokens[0];
    if (kind == "v") {
      mesh->positions.push_back(readPoint(tokens, numbers));
    } else if (kind == "vn") {
      mesh->normals.push_back(readPoint(tokens, numbers));
    } else if (kind == "vt") {
      TexCoord coord;
      coord.u = numbers.readFloat(tokenAt(tokens, 1));
      coord.v = numbers.readFloat(tokenAt(tokens, 2));
      mesh->texcoords.push_back(coord);
    } else if (kind == "f") {
      Face face;
      for (std::size_t i = 1; i < tokens.size(); ++i) {
        const FaceVertex vertex = parseFaceVertex(tokens[i]);
        face.positionIndices.push_back(resolveIndex(vertex.position, mesh->positions.size()));
        face.texcoordIndices.push_back(resolveIndex(vertex.texcoord, mesh->texcoords.size()));
        face.normalIndices.push_back(resolveIndex(vertex.normal, mesh->normals.size()));
      }
      mesh->faces.push_back(std::move(face));
    }
    // "#" comments and every other line are passed over.
  }
  mesh->build();
  return mesh;
}

std::unique_ptr<Mesh> readObj(const std::string& path) {
  std::vector<std::string> lines;
  if (!readLines(path, lines, false, files::kMeshLimit)) return nullptr;
  std::unique_ptr<Mesh> mesh = parseObj(lines, path);
  auto buffer = std::make_unique<VertexBuffer>();
  buffer->create(*mesh);
  mesh->vertexBuffer = std::move(buffer);
  return mesh;
}
