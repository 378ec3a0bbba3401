#!/usr/bin/python3
"""Checks statements built for SQL Server against what SQL Server accepts.

    tsql_check.py STATEMENTS.jsonl   every statement of the file (one JSON object a line:
                                     {"sql": ..., "from": ...}); exit 1 when one is refused
    tsql_check.py --self-test        the checker refuses each slip of its table of bad
                                     statements and lets the good ones pass

Each statement is parsed with sqlglot's T-SQL dialect. That parser is lenient: it reads
LIMIT, substr(), true or || without complaint and turns TOP into a LIMIT, so the statement's
tokens and parsed tree are also walked here and everything SQL Server does not have (the
SQLite forms the embedded database uses) is refused by name. A few statement forms of SQL
Server that this version of the parser does not know (an IDENTITY column, ALTER COLUMN,
savepoints of a transaction, several columns in one ADD, BACKUP DATABASE) are matched by their
shape instead.
What no parser shows (names of tables and columns, types of bound values, a server's
collation and settings) is left to a run against a real server.
"""

import json
import re
import sys

import sqlglot
from sqlglot import exp
from sqlglot.dialects.dialect import Dialect
from sqlglot.tokens import TokenType

TSQL = Dialect.get_or_raise("tsql")()

# Built-in functions of SQL Server, and the words that stand before "(" without being one
# (type names, keywords). A word before "(" outside this list is a function SQL Server lacks
# (substr, instr, ifnull, length, date, strftime, group_concat, ...).
SQL_SERVER_CALLS = {
    # functions
    "abs", "avg", "cast", "ceiling", "charindex", "coalesce", "col_length", "convert", "count",
    "count_big", "datalength", "dateadd", "datediff", "datename", "datepart", "day", "floor",
    "format", "getdate", "isnull", "left", "len", "lower", "ltrim", "max", "min", "month",
    "nullif", "object_id", "patindex", "replace", "replicate", "right", "round", "row_number",
    "rtrim", "scope_identity", "sign", "space", "str", "stuff", "substring", "sum", "trim",
    "try_cast", "try_convert", "upper", "year", "iif", "concat", "ascii", "unicode", "reverse",
    "isnumeric", "quotename", "eomonth", "datefromparts",
    # type names
    "bigint", "binary", "bit", "char", "datetime", "datetime2", "decimal", "float", "int",
    "money", "nchar", "numeric", "nvarchar", "smallint", "tinyint", "varbinary", "varchar",
    "identity",
    # keywords
    "all", "and", "any", "as", "between", "by", "case", "check", "default", "else", "exists",
    "from", "in", "into", "join", "key", "not", "on", "or", "over", "references", "select",
    "set", "some", "table", "then", "top", "union", "unique", "values", "when", "where",
    "with", "is", "like", "index", "distinct", "partition",
}

# Words of SQLite (and other dialects) that SQL Server does not have, outside quotes.
FOREIGN_WORDS = {
    "limit": "LIMIT (SQL Server: select top n / offset ... fetch next)",
    "pragma": "PRAGMA",
    "match": "full-text MATCH of the embedded database",
    "glob": "GLOB",
    "regexp": "REGEXP",
    "nocase": "COLLATE NOCASE",
    "autoincrement": "AUTOINCREMENT (SQL Server: IDENTITY)",
    "rowid": "rowid",
    "savepoint": "SAVEPOINT (SQL Server: SAVE TRANSACTION)",
    "release": "RELEASE of a savepoint",
    "immediate": "BEGIN IMMEDIATE",
    "conflict": "ON CONFLICT",
    "returning": "RETURNING",
    "ilike": "ILIKE",
    "true": "true (SQL Server: 1)",
    "false": "false (SQL Server: 0)",
}

# Statement forms of SQL Server that sqlglot 10.6 does not parse, matched whole (after the
# checks of words and calls). Names in brackets or plain.
NAME = r"(?:\[[^\]]+\]|[^\s\[\](),]+)"
TYPE = r"(?:int|bigint|bit|money|float|varchar\(\d+\)|nvarchar\((?:\d+|max)\)|varbinary\(max\)|datetime)"
SHAPES = [
    re.compile(rf"^save transaction {NAME}$", re.I),
    re.compile(rf"^rollback transaction {NAME}$", re.I),
    re.compile(rf"^alter table {NAME} alter column {NAME} {TYPE}(?: not)? null$", re.I),
    re.compile(rf"^drop index {NAME} on {NAME}$", re.I),
    re.compile(rf"^backup database {NAME} to disk\s*=\s*\?$", re.I),
]

# SQL Server's limit of parameters in one request (SQLite takes 32,766).
MAX_PARAMETERS = 2100

DATE_LIKE = re.compile(r"^\s*\d{1,4}\s*[-/.年]\s*\d{1,2}\s*[-/.月]\s*\d{1,4}")
DATE_FORM = re.compile(r"^\d{4}-\d{2}-\d{2}(?: \d{2}:\d{2}(?::\d{2})?)?$")


def token_slips(sql, tokens):
    """What the statement's tokens show SQL Server lacks."""
    slips = []
    for i, t in enumerate(tokens):
        text = t.text.lower()
        nxt = tokens[i + 1] if i + 1 < len(tokens) else None
        prev = tokens[i - 1] if i > 0 else None
        if t.token_type == TokenType.IDENTIFIER:
            if t.text == "`":
                slips.append("backquoted name")
            continue
        if t.token_type == TokenType.STRING:
            if DATE_LIKE.match(t.text) and not DATE_FORM.match(t.text):
                slips.append(f"date literal '{t.text}' not in the form 'yyyy-MM-dd'")
            if prev is not None and prev.text.lower() in ("date", "timestamp", "time"):
                slips.append(f"typed date literal {prev.text} '{t.text}'")
            continue
        if t.token_type == TokenType.DPIPE:
            slips.append("|| (SQL Server joins texts with +)")
        elif text == "==":
            slips.append("== (SQL Server: =)")
        elif text in FOREIGN_WORDS:
            slips.append(FOREIGN_WORDS[text])
        elif text.startswith("#") and re.match(r"#\s*\d", t.text + (nxt.text if nxt else "")):
            slips.append("date literal between # marks")
        elif t.token_type == TokenType.INSERT and nxt is not None and nxt.token_type == TokenType.OR:
            slips.append("INSERT OR ...")
        elif text == "replace" and nxt is not None and nxt.token_type == TokenType.INTO:
            slips.append("REPLACE INTO")
        elif text == "offset" and not (
            i + 2 < len(tokens)
            and tokens[i + 1].token_type in (TokenType.NUMBER, TokenType.PLACEHOLDER)
            and tokens[i + 2].text.lower() in ("rows", "row")
        ):
            slips.append("OFFSET without ROWS")
        elif t.token_type == TokenType.IS and nxt is not None and nxt.token_type not in (TokenType.NULL, TokenType.NOT):
            slips.append("IS between two values (SQL Server: IS [NOT] NULL only)")
        elif t.token_type == TokenType.L_BRACE:
            slips.append("{ } escape")
        if nxt is not None and nxt.token_type == TokenType.L_PAREN and t.token_type != TokenType.NUMBER \
                and re.fullmatch(r"\w+", t.text):
            # A name just after INTO / TABLE / REFERENCES / ON is a table with its column list.
            after_table = prev is not None and prev.text.lower() in ("into", "table", "references", "on", "exists")
            if not after_table and text not in SQL_SERVER_CALLS and text not in FOREIGN_WORDS:
                slips.append(f"{t.text}() is not a function of SQL Server")
    return slips


def tree_slips(tree):
    """What the parsed statement shows SQL Server lacks (the parser reads some of it leniently)."""
    slips = []
    if not isinstance(tree, (exp.Select, exp.Union, exp.Insert, exp.Update, exp.Delete, exp.Create,
                             exp.Drop, exp.AlterTable, exp.Transaction, exp.Commit, exp.Rollback)):
        slips.append(f"not a statement SQL Server runs ({type(tree).__name__})")
    for node, _, _ in tree.walk():
        if isinstance(node, exp.Boolean):
            slips.append("true/false literal")
        elif isinstance(node, exp.DPipe):
            slips.append("|| operator")
        elif isinstance(node, exp.Is) and not isinstance(node.expression, exp.Null):
            slips.append("IS between two values")
        elif isinstance(node, exp.Anonymous) and str(node.this).lower() not in SQL_SERVER_CALLS:
            slips.append(f"{node.this}() is not a function of SQL Server")
        elif isinstance(node, PREDICATES) and not condition_place(node):
            slips.append(f"a condition used as a value ({node.sql(dialect='tsql')}; SQL Server: case when ... then 1 else 0 end)")
        elif isinstance(node, exp.Round) and node.args.get("decimals") is None:
            slips.append("round() without its length")
        elif isinstance(node, (exp.Max, exp.Min)) and node.args.get("expression") is not None:
            slips.append(f"{type(node).__name__.lower()}() of two values (SQL Server: case when ...)")
        elif isinstance(node, exp.Subquery) and isinstance(node.parent, (exp.From, exp.Join)) and not node.alias:
            slips.append("a derived table without a name")
        elif isinstance(node, exp.Subquery) and isinstance(node.this, exp.Select) and node.this.args.get("order") \
                and not node.this.args.get("limit"):
            slips.append("ORDER BY in a subquery without TOP")
    return slips


PREDICATES = (exp.EQ, exp.NEQ, exp.GT, exp.GTE, exp.LT, exp.LTE, exp.Like, exp.In, exp.Between, exp.Is, exp.Exists)
CONNECTORS = (exp.And, exp.Or, exp.Not, exp.Paren, exp.Escape)


def condition_place(node):
    """True where SQL Server takes a condition: WHERE, HAVING, ON, CASE WHEN, or a SET item."""
    if isinstance(node, exp.EQ) and isinstance(node.parent, exp.Update) and node.arg_key == "expressions":
        return True
    while isinstance(node.parent, CONNECTORS):
        node = node.parent
    parent = node.parent
    if isinstance(parent, (exp.Where, exp.Having)):
        return True
    if isinstance(parent, exp.Join) and node.arg_key == "on":
        return True
    if isinstance(parent, exp.If) and node.arg_key == "this":
        return True
    return False


def split_add(sql):
    """alter table t add a int,b int -> one statement a column (sqlglot 10.6 reads one)."""
    m = re.match(rf"^(alter table {NAME} add )(.*)$", sql, re.I | re.S)
    if not m:
        return [sql]
    parts, depth, cur = [], 0, ""
    for ch in m.group(2):
        depth += ch == "("
        depth -= ch == ")"
        if ch == "," and depth == 0:
            parts.append(cur)
            cur = ""
        else:
            cur += ch
    parts.append(cur)
    return [m.group(1) + p.strip() for p in parts]


def check(sql):
    """The reasons SQL Server would refuse the statement (empty: accepted)."""
    text = sql.strip()
    if text.endswith(";"):
        text = text[:-1].rstrip()
    try:
        tokens = TSQL.tokenizer.tokenize(text)
    except Exception as e:  # noqa: BLE001 - the tokenizer's own errors have no common class
        return [f"cannot be read: {e}"]
    if any(t.token_type == TokenType.SEMICOLON for t in tokens):
        return ["more than one statement"]
    slips = token_slips(text, tokens)
    marks = sum(1 for t in tokens if t.token_type == TokenType.PLACEHOLDER)
    if marks > MAX_PARAMETERS:
        slips.append(f"{marks} bound values (SQL Server takes at most {MAX_PARAMETERS})")
    for part in split_add(text) if re.match(r"^alter table \S+ add ", text, re.I) else []:
        if re.search(r"\bnot null\b", part, re.I) and not re.search(r"\bdefault\b", part, re.I):
            slips.append("a NOT NULL column added without a default (refused on a table with rows)")
    if slips:
        return sorted(set(slips))
    if any(shape.match(text) for shape in SHAPES):
        return []
    # An IDENTITY column attribute, which sqlglot 10.6 does not read, weighs nothing on the rest.
    lowered = re.sub(r"\bidentity\s*\(\s*\d+\s*,\s*\d+\s*\)", "", text, flags=re.I)
    # Nor the WITH VALUES of a column added with a default (the rows there take the default).
    if re.match(r"^alter table ", lowered, re.I):
        lowered = re.sub(r"\s+with values\s*$", "", lowered, flags=re.I)
    for one in split_add(lowered):
        try:
            trees = sqlglot.parse(one, read="tsql")
        except sqlglot.errors.SqlglotError as e:
            return [f"does not parse as T-SQL: {str(e).splitlines()[0]}"]
        if len(trees) != 1 or trees[0] is None:
            return ["not one statement"]
        slips += tree_slips(trees[0])
    return sorted(set(slips))


# Statements SQL Server refuses, each with one slip the checker must name (a word of its reason).
BAD = [
    ("select [ID] from [书籍资料] order by [ID] limit 10", "LIMIT"),
    ("select [ID] from [书籍资料] order by [ID] limit 10 offset 20", "LIMIT"),
    ("select [ID] from [书籍资料] order by [ID] offset 20", "OFFSET"),
    ("select substr([书籍名称],1,2) from [书籍资料]", "substr"),
    ("select [ID] from [书籍资料] where instr([书籍名称],?)>0", "instr"),
    ("select [作者]||[书籍名称] from [书籍资料]", "||"),
    ("update [读者资料] set [挂失]=true where [读者编号]=?", "true"),
    ("select [ID] from [书籍资料] where [选中]=false", "false"),
    ("insert or ignore into [期刊选中] ([ID]) values (?)", "INSERT OR"),
    ("insert or replace into [期刊选中] ([ID]) values (?)", "INSERT OR"),
    ("replace into [期刊选中] ([ID]) values (?)", "REPLACE INTO"),
    ("insert into [期刊选中] ([ID]) values (?) on conflict do nothing", "ON CONFLICT"),
    ("insert into [期刊选中] ([ID]) values (?) on conflict([ID]) do update set [ID]=?", "ON CONFLICT"),
    ("PRAGMA cache_size", "PRAGMA"),
    ("PRAGMA secure_delete = FAST", "PRAGMA"),
    ("select name from pragma_table_info(?)", "pragma_table_info"),
    ("select rowid from [书籍资料_fts] where [书籍资料_fts] match ?", "MATCH"),
    ("select [ID] from [书籍资料] where [登记日期]>=#2024-01-05#", "#"),
    ("select [ID] from [书籍资料] where [登记日期]>='2024/1/5'", "date literal"),
    ("select [ID] from [书籍资料] where [登记日期]>='05.01.2024'", "date literal"),
    ("select [ID] from [书籍资料] where [登记日期]>=date '2024-01-05'", "typed date"),
    ("select [ID] from [书籍资料] where [登记日期]>=date('now','localtime')", "date()"),
    ("select strftime('%Y',[登记日期]) from [书籍资料]", "strftime"),
    ("select ifnull([定价],0) from [书籍资料]", "ifnull"),
    ("select length([书籍名称]) from [书籍资料]", "length"),
    ("select group_concat([作者]) from [书籍资料]", "group_concat"),
    ("select [ID] from [书籍资料] where [书籍名称] IS ?", "IS between"),
    ("select [ID] from [书籍资料] where [书籍名称]=? collate nocase", "NOCASE"),
    ("CREATE TABLE [t] ([ID] integer PRIMARY KEY AUTOINCREMENT)", "AUTOINCREMENT"),
    ("SAVEPOINT sp1", "SAVEPOINT"),
    ("BEGIN IMMEDIATE", "IMMEDIATE"),
    ("select `书籍名称` from [书籍资料]", "backquoted"),
    ("select [ID] from [书籍资料] where [ID]==?", "=="),
    ("delete from [书籍资料] where [ID]=?; delete from [barcode]", "more than one"),
    ("select [ID] fro [书籍资料]", "parse"),
    ("select sum([在馆状态]='借出') from [书籍资料]", "condition used as a value"),
    ("select [ID] from [书籍资料] order by [借出次数]>0", "condition used as a value"),
    ("select round([书籍价格]) from [书籍资料]", "round()"),
    ("select max([藏书总量],[馆内剩余]) from [书籍资料]", "two values"),
    ("select count(*) from (select [中图分类] from [书籍资料] group by [中图分类])", "without a name"),
    ("select count(*) from (select [ID] from [书籍资料] order by [ID]) b", "ORDER BY in a subquery"),
    ("select [ID] from [书籍资料] where [书籍编号] in (" + ",".join(["?"] * 2101) + ")", "bound values"),
    ("alter table [书籍资料] add [收藏次数] int NOT NULL", "without a default"),
]

# Statements SQL Server accepts, in the forms the storage units build them.
GOOD = [
    "select top 10 [ID],[书籍名称] from [书籍资料] where [中图分类]>=? order by [ID]",
    "select top (?) [ID] from [书籍资料] where [书籍名称] like ? order by [ID]",
    "select [ID] from [书籍资料] order by [ID] offset 40 rows fetch next 20 rows only",
    "select left([中图分类],2),count(*) from [书籍资料] group by left([中图分类],2)",
    "select len([书籍名称]) from [书籍资料] where [登记日期]>='2024-01-05' and [登记日期]<=convert(varchar(10),getdate(),23)",
    "select [作者]+[书籍名称] from [书籍资料] where [ID] in (select [ID] from [期刊选中])",
    "update [读者资料] set [挂失]=1 where [读者编号]=? and [备注] is not null",
    "insert into [书籍借阅清单] ([读者索引],[书籍索引],[借阅日期]) values (?,?,'2024-01-05')",
    "delete from [书籍资料] where [ID] between ? and ?",
    "select isnull(sum([罚款金额]),0) from [罚款记录] where [日期]>=? and [日期]<=?",
    "CREATE TABLE [馆藏地] ([编号] int IDENTITY (1,1) PRIMARY KEY,[馆藏地] nvarchar(50) null)",
    "alter table [读者类型] add [书籍续借次数] int,[书籍续借天数] int",
    "alter table [期刊资料] alter column [期刊页数] varchar(50) null",
    "alter table [书籍资料] add [借出次数] int NOT NULL DEFAULT 0 WITH VALUES",
    "SAVE TRANSACTION sp1",
    "ROLLBACK TRANSACTION sp1",
    "backup database [图书馆] to disk=?",
    "select * from [读者资料] where [读者姓名] like ? escape '\\' order by [读者编号]",
    "select count(*) from INFORMATION_SCHEMA.TABLES where TABLE_NAME=?",
    "select sum(case when [在馆状态]='借出' then 1 else 0 end) from [书籍资料] b join [中图分类] c on b.[中图分类]=c.[分类号]",
    "select count(*) from (select top 5 [ID] from [书籍资料] order by [ID]) b having count(*)>1",
    "update [书籍资料] set [馆内剩余]=[馆内剩余]-1,[在馆状态]=? where [ID]=? and ([馆内剩余]>0 or not [在馆状态] like ?)",
]


def self_test():
    failures = []
    for sql, slip in BAD:
        reasons = check(sql)
        if not any(slip.lower() in r.lower() for r in reasons):
            failures.append(f"not refused for {slip!r}: {sql}  (reasons: {reasons})")
    for sql in GOOD:
        reasons = check(sql)
        if reasons:
            failures.append(f"refused: {sql}  ({'; '.join(reasons)})")
    for f in failures:
        print(f)
    print(f"{len(BAD) + len(GOOD) - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


def check_file(path):
    seen = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.strip():
                st = json.loads(line)
                seen.setdefault(st["sql"], set()).add(st.get("from", ""))
    if not seen:
        print(f"no statements in {path}")
        return 1
    refused = 0
    for sql, origins in seen.items():
        reasons = check(sql)
        if reasons:
            refused += 1
            print(f"REFUSED ({', '.join(sorted(origins))}): {sql}\n    " + "\n    ".join(reasons))
    print(f"{len(seen) - refused} passed, {refused} failed")
    return 1 if refused else 0


if __name__ == "__main__":
    if len(sys.argv) == 2 and sys.argv[1] == "--self-test":
        sys.exit(self_test())
    if len(sys.argv) == 2:
        sys.exit(check_file(sys.argv[1]))
    print(__doc__)
    sys.exit(2)
