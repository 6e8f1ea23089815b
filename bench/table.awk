# The awk baseline: the same parse, table and rewrite that a teacher session
# does, in one pass. The table goes to standard output, the roster to OUT.
NF >= 5 {
  n++
  printf "   %-3d    %-8s%-15d%-8s%-10d%-10d\n", n, $1, $2, $3, $4, $5
  printf "%s\t%d\t%s\t%d\t%d\n\n", $1, $2, $3, $4, $5 > OUT
  if ($2 == KEY) found++
}
