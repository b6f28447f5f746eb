// Runs one fuzz target without libFuzzer: every input of its corpus, then a
// fixed series of seeded mutations of them (flipped, inserted, dropped and
// spliced bytes). The test build runs each target this way, so an input the
// corpus or a near variant of it breaks fails the tests without a second,
// clang-built copy of the core. `./build.sh fuzz` does the guided fuzzing.
//
//   replay_<target> <corpus folder> [mutations]
#include <QByteArray>
#include <QDirIterator>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr qsizetype kMaxInput = 64 * 1024;

void run(const QByteArray& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

QByteArray mutate(const std::vector<QByteArray>& corpus, std::mt19937& random) {
    auto pick = [&](qsizetype n) { return n <= 0 ? qsizetype(0) : qsizetype(random() % quint32(n)); };
    QByteArray data = corpus[size_t(pick(qsizetype(corpus.size())))];
    const int steps = 1 + int(random() % 4);
    for (int step = 0; step < steps; ++step) {
        switch (random() % 5) {
        case 0: // flip a bit
            if (!data.isEmpty()) data[pick(data.size())] ^= char(1 << (random() % 8));
            break;
        case 1: { // insert a byte, often one JSON and Markdown care about
            static constexpr char kBytes[] = "{}[]\",:.-0e9\\*_#`\n\x80\xff";
            data.insert(pick(data.size() + 1), kBytes[random() % (sizeof kBytes - 1)]);
            break;
        }
        case 2: { // drop a run
            const qsizetype at = pick(data.size());
            data.remove(at, 1 + pick(std::min<qsizetype>(64, data.size() - at)));
            break;
        }
        case 3: { // repeat a run
            const qsizetype at = pick(data.size());
            const QByteArray run = data.mid(at, 1 + pick(std::min<qsizetype>(64, data.size() - at)));
            data.insert(pick(data.size() + 1), run);
            break;
        }
        default: { // splice in the tail of another input
            const QByteArray& other = corpus[size_t(pick(qsizetype(corpus.size())))];
            data = data.left(pick(data.size() + 1)) + other.mid(pick(other.size() + 1));
            break;
        }
        }
    }
    return data.left(kMaxInput);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [mutations]\n", argv[0]);
        return 2;
    }
    std::vector<QByteArray> corpus;
    QDirIterator files(QString::fromLocal8Bit(argv[1]), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        corpus.push_back(file.readAll());
    }
    // Sorted, so that the mutations are the same on every machine.
    std::sort(corpus.begin(), corpus.end());
    if (corpus.empty()) corpus.emplace_back();
    for (const QByteArray& input : corpus) run(input);

    const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 1000;
    std::mt19937 random(20240601);
    for (long i = 0; i < mutations; ++i) run(mutate(corpus, random));
    std::printf("%zu inputs and %ld mutations ran\n", corpus.size(), mutations);
    return 0;
}
