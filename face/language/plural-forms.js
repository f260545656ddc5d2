// A catalogue's Plural-Forms formula ("nplurals=6; plural=n==0 ? 0 : ...")
// turned into a function of n, without eval: the formula comes from a .po
// file, which is outside input. The grammar is the C subset gettext allows:
// n, non-negative integers, parentheses, ! and the binary operators
// * / % + - < <= > >= == != && || and the conditional ?:, with C's precedence.
// An unknown token, a division by zero or a form number outside 0..nplurals-1
// falls back to English's rule so that a broken header never breaks a page.

const BINARY = [
  ['||'],
  ['&&'],
  ['==', '!='],
  ['<', '<=', '>', '>='],
  ['+', '-'],
  ['*', '/', '%'],
];

function tokenize(text) {
  const tokens = [];
  const re = /\s*(\d+|n|\|\||&&|==|!=|<=|>=|[<>!?:()*/%+-])/y;
  let at = 0;
  const src = text.replace(/;\s*$/, '');
  while (at < src.length) {
    if (/^\s*$/.test(src.slice(at))) break;
    re.lastIndex = at;
    const m = re.exec(src);
    if (!m) throw new Error('unexpected text in plural formula at ' + at);
    tokens.push(m[1]);
    at = re.lastIndex;
  }
  return tokens;
}

// Recursive descent to a tree of closures over n.
function parse(tokens) {
  let i = 0;
  const peek = () => tokens[i];
  const take = (t) => {
    if (tokens[i] !== t) throw new Error('expected ' + t + ' in plural formula');
    i += 1;
  };
  function primary() {
    const t = tokens[i++];
    if (t === undefined) throw new Error('plural formula ends too early');
    if (t === 'n') return (n) => n;
    if (/^\d+$/.test(t)) {
      const v = Number(t);
      return () => v;
    }
    if (t === '(') {
      const e = conditional();
      take(')');
      return e;
    }
    if (t === '!') {
      const e = primary();
      return (n) => (e(n) ? 0 : 1);
    }
    if (t === '-') {
      const e = primary();
      return (n) => -e(n);
    }
    throw new Error('unexpected ' + t + ' in plural formula');
  }
  function binary(level) {
    if (level === BINARY.length) return primary();
    let left = binary(level + 1);
    while (BINARY[level].includes(peek())) {
      const op = tokens[i++];
      const l = left;
      const r = binary(level + 1);
      left = operate(op, l, r);
    }
    return left;
  }
  function conditional() {
    const test = binary(0);
    if (peek() !== '?') return test;
    i += 1;
    const yes = conditional();
    take(':');
    const no = conditional();
    return (n) => (test(n) ? yes(n) : no(n));
  }
  const e = conditional();
  if (i !== tokens.length) throw new Error('unexpected ' + tokens[i] + ' in plural formula');
  return e;
}

function operate(op, l, r) {
  switch (op) {
    case '||': return (n) => (l(n) || r(n) ? 1 : 0);
    case '&&': return (n) => (l(n) && r(n) ? 1 : 0);
    case '==': return (n) => (l(n) === r(n) ? 1 : 0);
    case '!=': return (n) => (l(n) !== r(n) ? 1 : 0);
    case '<': return (n) => (l(n) < r(n) ? 1 : 0);
    case '<=': return (n) => (l(n) <= r(n) ? 1 : 0);
    case '>': return (n) => (l(n) > r(n) ? 1 : 0);
    case '>=': return (n) => (l(n) >= r(n) ? 1 : 0);
    case '+': return (n) => l(n) + r(n);
    case '-': return (n) => l(n) - r(n);
    case '*': return (n) => l(n) * r(n);
    case '/': return (n) => {
      const d = r(n);
      if (d === 0) throw new Error('division by zero in plural formula');
      return Math.trunc(l(n) / d);
    };
    default: return (n) => {
      const d = r(n);
      if (d === 0) throw new Error('division by zero in plural formula');
      return l(n) % d;
    };
  }
}

export const englishPlural = (n) => (n === 1 ? 0 : 1);

// The Plural-Forms header's value to { nplurals, plural(n) }; throws on a
// header it cannot read. plural(n) gives the form's index for a whole n ≥ 0.
export function parsePluralForms(header) {
  const m = /nplurals\s*=\s*(\d+)\s*;\s*plural\s*=\s*([^;]+);?/.exec(String(header || ''));
  if (!m) throw new Error('no nplurals/plural in the Plural-Forms header');
  const nplurals = Number(m[1]);
  if (nplurals < 1 || nplurals > 6) throw new Error('nplurals out of range: ' + nplurals);
  const expr = parse(tokenize(m[2]));
  const plural = (n) => {
    const count = Math.abs(Math.trunc(Number(n))) || 0;
    let form;
    try {
      form = expr(count);
    } catch (_) {
      return count === 1 ? 0 : Math.min(1, nplurals - 1);
    }
    if (typeof form === 'boolean') form = form ? 1 : 0;
    return Number.isInteger(form) && form >= 0 && form < nplurals ? form : 0;
  };
  return { nplurals, plural };
}
