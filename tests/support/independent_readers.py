#!/usr/bin/python3
"""Reads data files we wrote with other programs' readers, and writes one
with another program's writer, so tests can check our files against readers
we did not write.

  independent_readers.py dbfread FILE.DBF   python3-dbfread (cp1252)
  independent_readers.py dbf FILE.DBF       python3-dbf (codepage cp1252)
  independent_readers.py xbase FILE.DBF     perl XBase
  independent_readers.py write-dbf FILE     python3-dbf writes a dBase III
                                            table with memo from the JSON on
                                            standard input:
                                            {"spec": "...", "rows": [[...]]}

Every reader prints the same canonical text, one line per record:

  fields NAME,QTY,...
  <flag> value|value|...

where <flag> is "*" for a deleted record and " " otherwise; text values lose
trailing spaces, CR and LF are written \\r and \\n, a missing value is <null>,
numbers print as integers when whole, dates as YYYY-MM-DD, logicals as T/F.

These are modules of Debian's /usr/bin/python3 and perl, not of any other
python on PATH; run the script with /usr/bin/python3.
"""
import datetime
import json
import subprocess
import sys


def text(value):
    if value is None:
        return "<null>"
    if isinstance(value, bool):
        return "T" if value else "F"
    if isinstance(value, (int,)):
        return str(value)
    if isinstance(value, float):
        return str(int(value)) if value == int(value) else repr(value)
    if isinstance(value, datetime.date):
        return value.isoformat()
    if isinstance(value, bytes):
        value = value.decode("cp1252")
    value = str(value).rstrip(" ")
    return (value.replace("\\", "\\\\").replace("\r", "\\r").replace("\n", "\\n")
            .replace("|", "\\|"))


def emit(fields, records):
    print("fields " + ",".join(fields))
    for deleted, values in records:
        print(("*" if deleted else " ") + " " + "|".join(text(v) for v in values))


def read_dbfread(path):
    import dbfread
    table = dbfread.DBF(path, encoding="cp1252", load=True, char_decode_errors="strict")
    fields = table.field_names
    records = [(False, [r[f] for f in fields]) for r in table.records]
    records += [(True, [r[f] for f in fields]) for r in table.deleted]
    emit(fields, records)


def read_dbf(path):
    import dbf
    table = dbf.Table(path, codepage="cp1252")
    table.open(dbf.READ_ONLY)
    try:
        fields = [f.upper() for f in table.field_names]
        records = []
        for record in table:
            values = []
            for f in table.field_names:
                v = record[f]
                if isinstance(v, dbf.Date):
                    v = v._date if v else None
                elif isinstance(v, dbf.Logical):
                    v = None if v is dbf.Unknown else bool(v)
                values.append(v)
            records.append((dbf.is_deleted(record), values))
        emit(fields, records)
    finally:
        table.close()


PERL_XBASE = r"""
use strict; use warnings; use XBase;
my $table = new XBase($ARGV[0]) or die XBase->errstr;
print "fields ", join(",", $table->field_names), "\n";
for my $i (0 .. $table->last_record) {
  my ($deleted, @values) = $table->get_record($i);
  die $table->errstr unless defined $deleted;
  my @out;
  my @types = $table->field_types;
  for my $k (0 .. $#values) {
    my $v = $values[$k];
    if (!defined $v) { push @out, "<null>"; next; }
    if ($types[$k] eq 'D' && $v =~ /^(\d{4})(\d\d)(\d\d)$/) { push @out, "$1-$2-$3"; next; }
    if ($types[$k] eq 'L') { push @out, ($v ? "T" : "F"); next; }
    if ($types[$k] eq 'N' && $v =~ /^-?[\d.]+$/ && $v == int($v)) { push @out, int($v); next; }
    $v =~ s/ +$//;
    $v =~ s/\\/\\\\/g; $v =~ s/\r/\\r/g; $v =~ s/\n/\\n/g; $v =~ s/\|/\\|/g;
    push @out, $v;
  }
  print(($deleted ? "*" : " "), " ", join("|", @out), "\n");
}
"""


def read_xbase(path):
    result = subprocess.run(["perl", "-e", PERL_XBASE, path], capture_output=True, text=True,
                            encoding="latin-1")
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    if result.returncode != 0:
        sys.exit(result.returncode)


def write_dbf(path):
    import dbf
    request = json.load(sys.stdin)
    table = dbf.Table(path, request["spec"], dbf_type="db3", codepage="cp1252")
    table.open(dbf.READ_WRITE)
    try:
        for row in request["rows"]:
            values = []
            for v in row:
                if isinstance(v, str) and v.startswith("date:"):
                    v = datetime.date.fromisoformat(v[5:])
                values.append(v)
            table.append(tuple(values))
        for index in request.get("delete", []):
            dbf.delete(table[index])
    finally:
        table.close()


def main():
    # Texts are Windows-1252, as the files hold them.
    sys.stdout.reconfigure(encoding="cp1252")
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    command, path = sys.argv[1], sys.argv[2]
    {"dbfread": read_dbfread, "dbf": read_dbf, "xbase": read_xbase,
     "write-dbf": write_dbf}[command](path)


if __name__ == "__main__":
    main()
