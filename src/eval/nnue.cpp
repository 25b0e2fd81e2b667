// The network evaluation: features, accumulators, the output, the file.
//
// Two code paths compute the same integers: a portable one and one with
// AVX2 intrinsics, chosen at run time (the build targets processors without
// AVX2). Both wrap int16 and int32 sums modulo 2^16 and 2^32, so they agree
// bit for bit even where a sum would overflow, and the order of addition
// does not matter.
#include "eval/nnue.h"

#include <immintrin.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "board/bits.h"
#include "util/files.h"

namespace {

// The largest file a loader reads: the widest network and its header.
constexpr size_t kMaxFileBytes =
    NNUE_HEADER_BYTES + (NNUE_INPUTS + 3) * NNUE_MAX_HIDDEN * sizeof(int16_t) + sizeof(int32_t);

// ---------------------------------------------------------------- accumulator rows

void AddSubPortable(const int16_t *from, int16_t *to, const int16_t *const *plus, int nplus,
                    const int16_t *const *minus, int nminus, int hidden) {
  // The sum is kept in int and narrowed only at the store. Element i is read before it is written
  // and no other element is touched, so `to` may be the same row as `from`, as NnueRefresh uses
  // it.
  for (int i = 0; i < hidden; i++) {
    int v = from[i];
    for (int k = 0; k < nplus; k++) v += plus[k][i];
    for (int k = 0; k < nminus; k++) v -= minus[k][i];
    to[i] = static_cast<int16_t>(v);  // modulo 2^16, as the vector path
  }
}

// The target attribute lets this one function use AVX2 while the rest is built without it, so it
// may run only after the processor was found to have AVX2. The aligned loads need 32-byte aligned
// rows: the arrays are alignas(32), and a row of 512 int16 is 1024 bytes, so each row starts
// aligned too.
__attribute__((target("avx2"))) void AddSubAvx2(const int16_t *from, int16_t *to,
                                                const int16_t *const *plus, int nplus,
                                                const int16_t *const *minus, int nminus,
                                                int hidden) {
  // Sixteen units a step with no loop for a remainder: this relies on a hidden size that is a
  // multiple of NNUE_HIDDEN_STEP, which NnueParse enforces.
  for (int i = 0; i < hidden; i += NNUE_HIDDEN_STEP) {
    __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i *>(from + i));
    for (int k = 0; k < nplus; k++)
      v = _mm256_add_epi16(v, _mm256_load_si256(reinterpret_cast<const __m256i *>(plus[k] + i)));
    for (int k = 0; k < nminus; k++)
      v = _mm256_sub_epi16(v, _mm256_load_si256(reinterpret_cast<const __m256i *>(minus[k] + i)));
    _mm256_store_si256(reinterpret_cast<__m256i *>(to + i), v);
  }
}

void AddSub(const int16_t *from, int16_t *to, const int16_t *const *plus, int nplus,
            const int16_t *const *minus, int nminus, int hidden, int path) {
  if (path == NNUE_AVX2) AddSubAvx2(from, to, plus, nplus, minus, nminus, hidden);
  else AddSubPortable(from, to, plus, nplus, minus, nminus, hidden);
}

// ---------------------------------------------------------------- output

// The sum over one perspective of activated units times their weights:
// clipped units c = min(max(x, 0), QA) times w, or with the square c * c * w
// computed as (c * w) * c, where c * w fits int16 by the weight bound.
uint32_t DotPortable(const int16_t *acc, const int16_t *w, int hidden, int activation) {
  // Unsigned, because its wrap-around is defined in C++ where a signed overflow is not;
  // NnueEvaluate turns the total back into a signed number.
  uint32_t sum = 0;
  for (int i = 0; i < hidden; i++) {
    const int c = std::clamp<int>(acc[i], 0, NNUE_QA);
    // The int16 cast does what the vector multiply does, which keeps the low 16 bits. With c = 255
    // and w = 127 the product is 32385 and fits; w = 129 would give 32895 and wrap to -32641,
    // hence the weight bound checked in NnueParse.
    if (activation == NNUE_SCRELU)
      sum += static_cast<uint32_t>(static_cast<int16_t>(c * w[i]) * c);
    else
      sum += static_cast<uint32_t>(c * w[i]);
  }
  return sum;
}

__attribute__((target("avx2"))) uint32_t DotAvx2(const int16_t *acc, const int16_t *w, int hidden,
                                                 int activation) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i qa = _mm256_set1_epi16(NNUE_QA);
  __m256i sum = _mm256_setzero_si256();
  for (int i = 0; i < hidden; i += NNUE_HIDDEN_STEP) {
    const __m256i x = _mm256_load_si256(reinterpret_cast<const __m256i *>(acc + i));
    const __m256i c = _mm256_min_epi16(_mm256_max_epi16(x, zero), qa);
    const __m256i wv = _mm256_load_si256(reinterpret_cast<const __m256i *>(w + i));
    // madd multiplies int16 pairs and adds neighbouring products into int32 lanes. The largest
    // pair in the squared case is 2 * 255 * 127 * 255 = 16516350, far inside int32, so only the
    // running sum can wrap.
    if (activation == NNUE_SCRELU)
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(_mm256_mullo_epi16(c, wv), c));
    else
      sum = _mm256_add_epi32(sum, _mm256_madd_epi16(c, wv));
  }
  // The eight lanes are added as unsigned numbers, so the total equals the portable sum modulo
  // 2^32 although the units were added in another order.
  alignas(32) uint32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i *>(lanes), sum);
  uint32_t total = 0;
  for (uint32_t lane : lanes) total += lane;
  return total;
}

uint32_t Dot(const int16_t *acc, const int16_t *w, int hidden, int activation, int path) {
  return path == NNUE_AVX2 ? DotAvx2(acc, w, hidden, activation)
                           : DotPortable(acc, w, hidden, activation);
}

// ---------------------------------------------------------------- file helpers

void PutU32(std::vector<uint8_t> &out, uint32_t v) {
  // Shifts rather than a memory copy fix the byte order whatever the host's: 768 is written as 0,
  // 3, 0, 0.
  for (int i = 0; i < 4; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutU64(std::vector<uint8_t> &out, uint64_t v) {
  for (int i = 0; i < 8; i++) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t *p) {
  // Each byte is widened to uint32_t before its shift; as a plain int, a top byte of 128 or more
  // would be shifted into the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint64_t GetU64(const uint8_t *p) { return GetU32(p) | static_cast<uint64_t>(GetU32(p + 4)) << 32; }

// The two bytes are joined as an int from 0 to 65535, and the cast restores the sign: 255, 255
// gives 65535 and so -1.
int16_t GetI16(const uint8_t *p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

size_t PayloadBytes(int hidden) {
  // The 3 extra rows are the first-layer biases and the two halves of the output weights; the last
  // term is the output bias. A hidden size of 16 gives 771 * 16 * 2 + 4 = 24676 bytes.
  return (static_cast<size_t>(NNUE_INPUTS) + 3) * hidden * sizeof(int16_t) + sizeof(int32_t);
}

// Returns false in every case, so that a caller can set the message and fail in one return
// statement. A null `error` drops the message.
bool Refuse(std::string *error, const std::string &why) {
  if (error) *error = why;
  return false;
}

}  // namespace

int NnueBestPath() {
  // The processor is asked once, at the first call; later calls return the stored answer, so the
  // path does not change during a run.
  static const int best = __builtin_cpu_supports("avx2") ? NNUE_AVX2 : NNUE_PORTABLE;
  return best;
}

int NnueFeature(int perspective, int code, int square) {
  // The code must not be 0: an empty square would count as piece 0 and give an index 64 too low,
  // negative for Black's own half.
  const int colour = code > 0 ? WHITE : BLACK;
  const int piece = code > 0 ? code : -code;
  // A white pawn on e2 (square 52) is feature 52 for White and 384 + 12 = 396 for Black. A black
  // pawn on e7 (square 12) is feature 52 for Black, so mirrored positions give both sides the same
  // inputs.
  const int seen = perspective == WHITE ? square : square ^ 56;
  return (colour == perspective ? 0 : 384) + (piece - 1) * 64 + seen;
}

void NnueRefresh(const NnueNetwork &net, const Board &b, NnueAccumulator *acc, int path) {
  for (int p = 0; p < 2; p++) {
    // The biases are the sum for an empty board. Starting from them overwrites whatever the
    // accumulator held, so it need not be initialised.
    std::copy_n(net.ftBias, net.hidden, acc->v[p]);
    // Men four at a time: fewer passes over the accumulator.
    const int16_t *rows[4];
    int n = 0;
    // `men &= men - 1` clears the lowest set bit, so FirstPiece has to return the square of that
    // same bit, or men would be counted twice or missed.
    for (BITBOARD men = b.All; men; men &= men - 1) {
      const int sq = FirstPiece(men);
      rows[n++] = net.ftWeights[NnueFeature(p, b.Squares[sq], sq)];
      if (n == 4) {
        AddSub(acc->v[p], acc->v[p], rows, n, nullptr, 0, net.hidden, path);
        n = 0;
      }
    }
    // The one to three men left over: 30 men make seven passes of four and this one of two.
    if (n) AddSub(acc->v[p], acc->v[p], rows, n, nullptr, 0, net.hidden, path);
  }
}

NnueChange NnueMoveChange(const Board &b, MOVE m) {
  // The braces set both counts to zero; the lambdas below use them as the next free index.
  NnueChange c{};
  const int from = MoveFrom(m), to = MoveTo(m);
  const int moved = b.Squares[from];
  const int sign = b.side == WHITE ? 1 : -1;
  auto remove = [&](int code, int square) {
    c.remove[c.removed++] = {static_cast<int8_t>(code), static_cast<int8_t>(square)};
  };
  auto add = [&](int code, int square) {
    c.add[c.added++] = {static_cast<int8_t>(code), static_cast<int8_t>(square)};
  };
  if (IsCastle(m)) {
    // In Chess960 the king may stay or land where its rook stood: the men
    // leave and arrive as wholes, and the sums do not care about overlap.
    const int rookFrom = b.castleRook[2 * b.side + ((to & 7) == 2 ? 1 : 0)];
    // The king's target file tells the wing: c is file 2, and the rook lands to its right,
    // otherwise to its left. White castling to c1 (58) puts the rook on d1 (59), to g1 (62) on f1
    // (61).
    const int rookTo = to + ((to & 7) == 2 ? 1 : -1);
    remove(sign * KING, from);
    remove(sign * ROOK, rookFrom);
    add(sign * KING, to);
    add(sign * ROOK, rookTo);
    return c;
  }
  remove(moved, from);
  // The pawn taken en passant does not stand on `to`, which is empty. When White captures on d6
  // (19), the black pawn leaves d5 (27 = 19 + 8).
  if (IsEnPassant(m)) remove(-sign * PAWN, b.side == WHITE ? to + 8 : to - 8);
  else if (b.Squares[to]) remove(b.Squares[to], to);
  // A promoting pawn was removed under its own code above and arrives as the new piece, with the
  // mover's sign.
  add(MovePromote(m) ? sign * PromotePiece[MovePromote(m)] : moved, to);
  return c;
}

void NnueApply(const NnueNetwork &net, const NnueAccumulator &from, const NnueChange &c,
               NnueAccumulator *to, int path) {
  for (int p = 0; p < 2; p++) {
    // Two slots each match the most an NnueChange can hold. With both counts at zero, as for a
    // null move, AddSub simply copies the parent's sums.
    const int16_t *plus[2], *minus[2];
    for (int k = 0; k < c.added; k++)
      plus[k] = net.ftWeights[NnueFeature(p, c.add[k].code, c.add[k].square)];
    for (int k = 0; k < c.removed; k++)
      minus[k] = net.ftWeights[NnueFeature(p, c.remove[k].code, c.remove[k].square)];
    AddSub(from.v[p], to->v[p], plus, c.added, minus, c.removed, net.hidden, path);
  }
}

int NnueEvaluate(const NnueNetwork &net, const NnueAccumulator &acc, int side, int path) {
  // The weights belong to the side to move and the other side, not to White and Black, so the
  // accumulators are swapped by `side` instead. `side ^ 1` needs the colours to be 0 and 1.
  const uint32_t sum = Dot(acc.v[side], net.outWeights[0], net.hidden, net.activation, path) +
                       Dot(acc.v[side ^ 1], net.outWeights[1], net.hidden, net.activation, path);
  // The wrapped sum is read as signed first and widened afterwards; widening the unsigned value
  // directly would turn negative sums into large positive ones.
  int64_t raw = static_cast<int32_t>(sum);
  // The square carries one QA too many.
  if (net.activation == NNUE_SCRELU) raw /= NNUE_QA;
  // The bias is in units of QA * QB, so it may be added only after the squared activation's extra
  // QA is divided out.
  raw += net.outBias;
  // QA * QB is 16320: with a scale of 400, raw 16320 gives 400 centipawns. The division truncates
  // towards zero, so raw -100 gives -2, and a score and its negative stay symmetric.
  const int64_t cp = raw * net.scale / (NNUE_QA * NNUE_QB);
  // Clamped while still 64 bits wide, since an extreme bias and scale could give a value beyond
  // int.
  return static_cast<int>(std::clamp<int64_t>(cp, -NNUE_MAX_EVAL, NNUE_MAX_EVAL));
}

// ---------------------------------------------------------------- the file

uint64_t NnueChecksum(const uint8_t *data, size_t size) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < size; i++) {
    // The byte is xored in before the multiplication. Swapping the two steps would change the
    // checksums, and files already written would be refused.
    h ^= data[i];
    h *= 0x100000001b3ULL;
  }
  return h;
}

// Header (little-endian): magic[8], version, inputs, hidden, activation,
// QA, QB, scale, payload bytes (u32 each), payload checksum (u64); then the
// payload: first-layer weights [input][hidden], first-layer biases, output
// weights (side to move's, then the other's), all int16, and the output
// bias as int32.
std::vector<uint8_t> NnueSerialize(const NnueNetwork &net) {
  // The payload is built first because the header in front of it carries its size and checksum.
  std::vector<uint8_t> payload;
  payload.reserve(PayloadBytes(net.hidden));
  auto put16 = [&](int16_t v) {
    payload.push_back(static_cast<uint8_t>(v));
    payload.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
  };
  for (int f = 0; f < NNUE_INPUTS; f++)
    for (int i = 0; i < net.hidden; i++) put16(net.ftWeights[f][i]);
  for (int i = 0; i < net.hidden; i++) put16(net.ftBias[i]);
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < net.hidden; i++) put16(net.outWeights[k][i]);
  PutU32(payload, static_cast<uint32_t>(net.outBias));

  std::vector<uint8_t> out(NNUE_MAGIC, NNUE_MAGIC + sizeof NNUE_MAGIC);
  // The order of these fields fixes the offsets NnueParse reads: version at 8, hidden at 16,
  // payload size at 36, checksum at 40, 48 bytes in all. A change here needs the same change
  // there.
  PutU32(out, NNUE_FORMAT_VERSION);
  PutU32(out, NNUE_INPUTS);
  PutU32(out, static_cast<uint32_t>(net.hidden));
  PutU32(out, static_cast<uint32_t>(net.activation));
  PutU32(out, NNUE_QA);
  PutU32(out, NNUE_QB);
  PutU32(out, static_cast<uint32_t>(net.scale));
  PutU32(out, static_cast<uint32_t>(payload.size()));
  PutU64(out, NnueChecksum(payload.data(), payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

bool NnueParse(const uint8_t *data, size_t size, NnueNetwork *net, std::string *error) {
  // Comes before any read, since the checks below use fixed offsets within the header.
  if (size < NNUE_HEADER_BYTES)
    return Refuse(error, "too short for a network file (" + std::to_string(size) + " bytes)");
  if (std::memcmp(data, NNUE_MAGIC, sizeof NNUE_MAGIC) != 0)
    return Refuse(error, "not a network file (no CLDXNNUE at its start)");
  const uint32_t version = GetU32(data + 8);
  if (version != NNUE_FORMAT_VERSION)
    return Refuse(error, "network format version " + std::to_string(version) + ", this program reads " +
                             std::to_string(NNUE_FORMAT_VERSION));
  const uint32_t inputs = GetU32(data + 12), hidden = GetU32(data + 16);
  const uint32_t activation = GetU32(data + 20), qa = GetU32(data + 24), qb = GetU32(data + 28);
  const uint32_t scale = GetU32(data + 32), payload = GetU32(data + 36);
  if (inputs != NNUE_INPUTS)
    return Refuse(error, "unsupported network: " + std::to_string(inputs) + " inputs, not 768");
  // Must precede PayloadBytes and the copying loops: it bounds the rows to the arrays' width. Zero
  // fails the first test, 24 the last.
  if (hidden < NNUE_HIDDEN_STEP || hidden > NNUE_MAX_HIDDEN || hidden % NNUE_HIDDEN_STEP != 0)
    return Refuse(error, "unsupported network: hidden size " + std::to_string(hidden) +
                             " (a multiple of 16 from 16 to 512)");
  if (activation != NNUE_CRELU && activation != NNUE_SCRELU)
    return Refuse(error, "unsupported network: activation " + std::to_string(activation));
  if (qa != NNUE_QA || qb != NNUE_QB)
    return Refuse(error, "unsupported network: quantisation " + std::to_string(qa) + "/" +
                             std::to_string(qb) + ", not 255/64");
  if (scale < 1 || scale > NNUE_MAX_SCALE)
    return Refuse(error, "unsupported network: scale " + std::to_string(scale));
  const size_t expected = PayloadBytes(static_cast<int>(hidden));
  if (payload != expected)
    return Refuse(error, "damaged network file: payload size " + std::to_string(payload) +
                             " does not fit its hidden size (" + std::to_string(expected) + ")");
  if (size < NNUE_HEADER_BYTES + expected)
    return Refuse(error, "truncated network file: " + std::to_string(size) + " bytes of " +
                             std::to_string(NNUE_HEADER_BYTES + expected));
  if (size > NNUE_HEADER_BYTES + expected)
    return Refuse(error, "damaged network file: " +
                             std::to_string(size - NNUE_HEADER_BYTES - expected) +
                             " bytes after the network");
  const uint8_t *p = data + NNUE_HEADER_BYTES;
  // By now the length is known to be exact, so the checksum reads only bytes that are there.
  if (NnueChecksum(p, expected) != GetU64(data + 40))
    return Refuse(error, "damaged network file: checksum mismatch");

  // Read into a scratch network: *net changes only when all is well.
  auto read = std::make_unique<NnueNetwork>();
  // The scratch network is on the heap because the struct takes more than 780 KB whatever its
  // hidden size.
  read->hidden = static_cast<int>(hidden);
  read->activation = static_cast<int>(activation);
  read->scale = static_cast<int>(scale);
  // `p` moves on through all these loops, so their order is the file's layout and must match
  // NnueSerialize.
  for (int f = 0; f < NNUE_INPUTS; f++)
    for (int i = 0; i < read->hidden; i++, p += 2) read->ftWeights[f][i] = GetI16(p);
  for (int i = 0; i < read->hidden; i++, p += 2) read->ftBias[i] = GetI16(p);
  for (int k = 0; k < 2; k++)
    for (int i = 0; i < read->hidden; i++, p += 2) {
      read->outWeights[k][i] = GetI16(p);
      // abs works on the value promoted to int, so even -32768 is measured correctly as 32768.
      if (activation == NNUE_SCRELU && std::abs(read->outWeights[k][i]) > NNUE_SCRELU_MAX_WEIGHT)
        return Refuse(error, "unsupported network: output weight " +
                                 std::to_string(read->outWeights[k][i]) +
                                 " beyond 127 with the squared activation");
    }
  // After the loops `p` stands at the last four bytes of the payload.
  read->outBias = static_cast<int32_t>(GetU32(p));
  *net = *read;
  return true;
}

bool NnueLoadFile(const char *path, NnueNetwork *net, std::string *error) {
  const std::string name(path);
  std::string why;
  FileFault fault;
  FILE *f = OpenBoundedFile(path, static_cast<long long>(kMaxFileBytes), "rb", &why, &fault);
  if (!f) return Refuse(error, name + (fault == FILE_CANNOT_OPEN ? ": cannot open: " : ": ") + why);
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
    // The limit is also applied to the bytes actually read, so the buffer never grows more than
    // one chunk past it.
    if (bytes.size() > kMaxFileBytes) {
      std::fclose(f);
      return Refuse(error, name + ": too large for a network file");
    }
  }
  // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
  // before the file is closed.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return Refuse(error, name + ": read error");
  if (!NnueParse(bytes.data(), bytes.size(), net, &why)) return Refuse(error, name + ": " + why);
  return true;
}

bool NnueWriteFile(const char *path, const NnueNetwork &net, std::string *error) {
  const std::vector<uint8_t> bytes = NnueSerialize(net);
  // The process id in the name keeps two processes writing the same network from sharing a
  // temporary file.
  const std::string temp = std::string(path) + ".tmp" + std::to_string(getpid());
  FILE *f = std::fopen(temp.c_str(), "wb");
  if (!f) return Refuse(error, temp + ": cannot create: " + std::strerror(errno));
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // `ok` stands on the right so that the flush and the close run even after a failed write; on the
  // left it would skip them and leave the file open.
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok && std::rename(temp.c_str(), path) == 0) return true;
  // The reason is saved before the temporary file is removed, because that call may overwrite
  // errno.
  const std::string why = std::strerror(errno);
  std::remove(temp.c_str());
  return Refuse(error, std::string(path) + ": write failed: " + why);
}
