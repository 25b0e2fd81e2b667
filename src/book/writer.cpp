// The book writer. The old book is replaced only by a complete new one: a
// full disk or a failed write reports the failure and keeps the old file.
#include "book/writer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "book/book.h"
#include "book/study.h"
#include "moves/perft.h"

void SaveOpeningBook() {
  printf("Directory of .dat Files\n\n");
  ListFiles(".dat");
  printf("\nOutput Book File Name ('.' to cancel) : ");
  char name[LINE_SIZE];
  if (!ReadAnswer(name, sizeof name)) return;
  if (name[0] == '.') return;
  if (WriteOpeningBook(name)) printf("Book Saved OK!\n");
}

int WriteOpeningBook(const char *name) {
  const std::string tmp = std::string(name) + ".tmp";
  FILE *f = fopen(tmp.c_str(), "w");
  if (!f) {
    printf("Can't Open Output File %s!\n", name);
    return 0;
  }
  for (const Opening &o : Openings) {
    fprintf(f, "%s\n", o.FEN.c_str());
    for (size_t k = 0; k < o.m.size(); k++) {
      if (k > 0) fputc(' ', f);
      const MOVE m = o.m[k];
      if (IsCastle(m)) {
        // Written as the king's move: the move printer would write "O-O".
        const int from = MoveFrom(m), to = MoveTo(m);
        fprintf(f, "%c%d%c%d", 'a' + from % 8, 8 - from / 8, 'a' + to % 8, 8 - to / 8);
      } else {
        PrintMove(m, 0, f);
      }
      fprintf(f, "{%d}", o.sc[k]);
    }
    fputc('\n', f);
  }
  fputs("#END#", f);
  const bool written = !ferror(f);
  const bool closed = fclose(f) == 0;
  if (!written || !closed || rename(tmp.c_str(), name) != 0) {
    unlink(tmp.c_str());
    printf("Error writing Opening Book %s - the old file is kept!\n", name);
    return 0;
  }
  return 1;
}
