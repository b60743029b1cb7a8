#!/bin/sh
# Builds the real-text corpus of quennow-real-text from Debian packages
# (scripts/setup-debian.sh installs them): Chinese man pages (manpages-zh),
# fortunes (fortunes-zh), the zh_CN / zh_TW message catalogues on the
# machine (through msgunfmt), and the GBK / GB18030 test files of CPython
# (libpython3.11-testsuite) and Go (golang-golang-x-text-dev); for short
# texts also Jieba's word list (python3-jieba), the catalogues of European
# languages and the copyright files of /usr/share/doc.
#   real-text-corpus.sh DIR
# The rules were chosen on one part of it and are measured on the other,
# which they were not tuned on (quennow-real-text prints both):
#   chosen on: the catalogues (zh_CN, zh_TW; fr de sv nl da fi ru el), the
#              fortunes, words cut from both, english.txt
#   held out:  the man pages, Jieba's words, the catalogues of es pt pt_BR
#              it ca pl cs tr ro hu uk bg sr he ar be mk, the copyright files
# DIR/utf8/      real UTF-8 files with Chinese text
# DIR/gbk/       their GBK copies (iconv; files GBK cannot hold are left out)
# DIR/big5/      Big5 copies of the zh_TW files (iconv; files Big5 cannot
#                hold are left out)
# DIR/given/     GBK and GB18030 files as their packages ship them
# DIR/short.txt  short texts, one per record, NUL-separated, UTF-8: every
#                Chinese message of the catalogues, every fortune
# DIR/english.txt  the same for the English originals of the catalogues'
#                messages that hold a character beyond ASCII
# DIR/words-tuned.txt    runs of 1 to 4 Chinese characters of short.txt
# DIR/words-heldout.txt  the words of Jieba's dictionary with a character
#                beyond ASCII
# DIR/european-tuned.txt, DIR/european-heldout.txt  the messages with a
#                character beyond ASCII of the catalogues of other languages
# DIR/english-heldout.txt  the lines with a character beyond ASCII of the
#                copyright files (names, ©, typographic quotes)
set -eu
out=$1
rm -rf "$out"
mkdir -p "$out/utf8" "$out/gbk" "$out/big5" "$out/given"
n=0
keep() {  # keep NAME: $out/utf8/NAME if it is UTF-8 with non-ASCII, and its GBK copy
  f=$out/utf8/$1
  if ! iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1 || ! LC_ALL=C grep -q '[^ -~[:space:]]' "$f"; then
    rm -f "$f"
    return
  fi
  iconv -f UTF-8 -t GBK "$f" >"$out/gbk/$1" 2>/dev/null || rm -f "$out/gbk/$1"
  case $1 in *zh_TW*) iconv -f UTF-8 -t BIG5 "$f" >"$out/big5/$1" 2>/dev/null || rm -f "$out/big5/$1" ;; esac
  n=$((n + 1))
}
for dir in /usr/share/man/zh_CN /usr/share/man/zh_TW; do
  [ -d "$dir" ] || continue
  for page in "$dir"/man*/*.gz; do
    name=man-$(basename "$dir")-$(basename "$page" .gz)
    zcat "$page" >"$out/utf8/$name" 2>/dev/null || continue
    keep "$name"
  done
done
for fortune in /usr/share/games/fortunes/chinese /usr/share/games/fortunes/song100 /usr/share/games/fortunes/tang300; do
  [ -f "$fortune" ] || continue
  cp "$fortune" "$out/utf8/fortune-$(basename "$fortune")"
  keep "fortune-$(basename "$fortune")"
done
find / -xdev \( -path '*/zh_CN/LC_MESSAGES/*.mo' -o -path '*/zh_TW/LC_MESSAGES/*.mo' \) -type f 2>/dev/null | sort |
  while read -r mo; do
    lang=$(basename "$(dirname "$(dirname "$mo")")")
    name=mo-$lang-$(basename "$mo" .mo)
    msgunfmt "$mo" >"$out/utf8/$name.po" 2>/dev/null || continue
    keep "$name.po"
  done
for given in /usr/lib/python3*/test/cjkencodings/gb*.txt \
  /usr/share/gocode/src/golang.org/x/text/encoding/testdata/*gb*.txt; do
  [ -f "$given" ] && cp "$given" "$out/given/"
done
# The short texts: each message's msgstr (with its continuation lines) and
# each fortune (fortunes are separated by lines holding "%").
python3 - "$out" <<'PY'
import ast, glob, os, sys
out = sys.argv[1]
texts = []
for po in sorted(glob.glob(os.path.join(out, "utf8", "mo-*.po"))):
    current = None
    for line in open(po, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("msgstr"):
            current = [ast.literal_eval(line.split(" ", 1)[1])]
        elif line.startswith('"') and current is not None:
            current.append(ast.literal_eval(line))
        else:
            if current is not None and "".join(current):
                texts.append("".join(current))
            current = None
    if current is not None and "".join(current):
        texts.append("".join(current))
for fortune in sorted(glob.glob(os.path.join(out, "utf8", "fortune-*"))):
    for text in open(fortune, encoding="utf-8").read().split("\n%\n"):
        if text.strip():
            texts.append(text)
texts = [t for t in texts if "\0" not in t and any(ord(c) > 0x7F for c in t)]
# The English originals (msgid) with a character beyond ASCII: typographic
# quotes, dashes, ellipses.
english = set()
for po in sorted(glob.glob(os.path.join(out, "utf8", "mo-*.po"))):
    current = None
    for line in open(po, encoding="utf-8", errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("msgid"):
            current = [ast.literal_eval(line.split(" ", 1)[1])]
        elif line.startswith('"') and current is not None:
            current.append(ast.literal_eval(line))
        else:
            if current is not None:
                english.add("".join(current))
            current = None
english = sorted(t for t in english if "\0" not in t and any(ord(c) > 0x7F for c in t))
with open(os.path.join(out, "english.txt"), "wb") as f:
    f.write(b"\0".join(t.encode("utf-8") for t in english))
print(len(english), "English texts", file=sys.stderr)
with open(os.path.join(out, "short.txt"), "wb") as f:
    f.write(b"\0".join(t.encode("utf-8") for t in texts))
print(len(texts), "short texts", file=sys.stderr)
PY
python3 - "$out" <<'PY'
import glob, os, re, struct, sys
out = sys.argv[1]
def save(name, texts):
    with open(os.path.join(out, name), "wb") as f:
        f.write(b"\0".join(t.encode("utf-8") for t in texts))
    print(len(texts), name, file=sys.stderr)
def beyond_ascii(text):
    return "\0" not in text and any(ord(c) > 0x7F for c in text)
han = re.compile("[\u4e00-\u9fff]+")
short = open(os.path.join(out, "short.txt"), "rb").read().decode("utf-8").split("\0")
save("words-tuned.txt", sorted({w for t in short for w in han.findall(t) if len(w) <= 4}))
jieba = "/usr/lib/python3/dist-packages/jieba/dict.txt"
if os.path.exists(jieba):
    save("words-heldout.txt", [l.split()[0] for l in open(jieba, encoding="utf-8") if l.strip() and beyond_ascii(l.split()[0])])
def messages(mo):
    # The translations of a .mo catalogue, plural forms apart.
    d = open(mo, "rb").read()
    if len(d) < 28 or d[:4] not in (b"\xde\x12\x04\x95", b"\x95\x04\x12\xde"):
        return []
    e = "<" if d[:4] == b"\xde\x12\x04\x95" else ">"
    n, originals, translations = struct.unpack(e + "3I", d[8:20])
    found = []
    for i in range(n):
        if struct.unpack(e + "I", d[originals + 8 * i:originals + 8 * i + 4])[0] == 0:
            continue  # the header
        length, offset = struct.unpack(e + "2I", d[translations + 8 * i:translations + 8 * i + 8])
        for form in d[offset:offset + length].split(b"\0"):
            try:
                text = form.decode("utf-8")
            except UnicodeDecodeError:
                continue
            if beyond_ascii(text):
                found.append(text)
    return found
def catalogues(languages):
    return [t for l in languages for mo in sorted(glob.glob("/usr/share/locale/%s/LC_MESSAGES/*.mo" % l)) for t in messages(mo)]
save("european-tuned.txt", catalogues("fr de sv nl da fi ru el".split()))
save("european-heldout.txt", catalogues("es pt pt_BR it ca pl cs tr ro hu uk bg sr he ar be mk".split()))
lines = set()
for copyright in sorted(glob.glob("/usr/share/doc/*/copyright")):
    for line in open(copyright, "rb").read().split(b"\n"):
        try:
            text = line.decode("utf-8")
        except UnicodeDecodeError:
            continue
        if beyond_ascii(text):
            lines.add(text)
save("english-heldout.txt", sorted(lines))
PY
echo "$(ls "$out/utf8" | wc -l) UTF-8 files, $(ls "$out/gbk" | wc -l) GBK copies, $(ls "$out/big5" | wc -l) Big5 copies, $(ls "$out/given" | wc -l) given files" >&2
