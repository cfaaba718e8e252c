// The analytical anchor of bench_sql: DuckDB, one thread, in memory, over the same three tables that
// bench_sql built (it writes them as CSV files into DIR), running the same statement five times.
// Prints the result's rows and total, so bench_sql can check both engines agree, and duckdb_seconds=
// (the best of the five runs). Usage: node anchor.mjs DIR
import { DuckDBInstance } from '@duckdb/node-api';

const dir = process.argv[2];
if (!dir) {
  console.error('usage: node anchor.mjs DIR');
  process.exit(2);
}

const instance = await DuckDBInstance.create(':memory:', { threads: '1' });
const db = await instance.connect();
const csv = (name, columns) =>
  `CREATE TABLE ${name} AS SELECT * FROM read_csv('${dir}/${name}.csv', header = false, columns = ${columns})`;
await db.run(csv('cities', "{'city': 'VARCHAR', 'region': 'VARCHAR'}"));
await db.run(csv('customers', "{'id': 'INTEGER', 'name': 'VARCHAR', 'city': 'VARCHAR'}"));
await db.run(csv('orders', "{'id': 'INTEGER', 'cust_id': 'INTEGER', 'amount': 'DECIMAL(12,2)', 'day': 'DATE'}"));

const statement =
  'SELECT ci.region, SUM(o.amount) AS total, COUNT(*) AS n FROM orders o JOIN customers c ON o.cust_id = c.id ' +
  "JOIN cities ci ON c.city = ci.city WHERE o.day >= DATE '2023-01-01' GROUP BY ci.region ORDER BY 2 DESC";

let best = Infinity;
let rows = [];
for (let run = 0; run < 5; ++run) {
  const t0 = process.hrtime.bigint();
  const reader = await db.runAndReadAll(statement);
  rows = reader.getRows();
  best = Math.min(best, Number(process.hrtime.bigint() - t0) / 1e9);
}
const total = rows.reduce((sum, r) => sum + Number(r[1].toString()), 0);
console.log(`duckdb_rows=${rows.length}`);
console.log(`duckdb_total=${total.toFixed(2)}`);
console.log(`duckdb_seconds=${best.toFixed(3)}`);
