/*
 * Runs small rule scripts through the engine and compares what they answer, or the message they
 * fail with, to expected text. One path wraps a few statements into a whole script, carries their
 * result out in the string `s` and reads it back from between angle brackets; the checks of
 * conditions are built on it. The other path passes whole scripts and looks at the failure's
 * message or at the lines of the answer, where a rule that failed stands as an alert. Files that a
 * script includes are first written to the fixture's host folder.
 */
#include "tests/backends/engine/EngineFixture.h"
#include "tests/support/FixedClock.h"

namespace kmr::test {
namespace {

using platform::Concat;
using testing::ElementsAre;
using testing::HasSubstr;

// The alert of a user's rule that failed, from its line on.
std::string Failed(std::string_view handle, std::string_view rule, std::string_view line_and_cause) {
  // The handle appears twice, and the caller's last argument begins with the line number: "7",
  // "Conta" and "2: 'abc' não é um número" give "Alerta[7]: Erro na regra 'Conta' (handle 7),
  // linha 2: 'abc' não é um número".
  return Concat("Alerta[", handle, "]: Erro na regra '", rule, "' (handle ", handle, "), linha ", line_and_cause);
}

std::string Repeat(std::string_view text, int times) {
  // Zero or a negative count gives an empty string, since the count is tested before it is
  // lowered.
  std::string result;
  while (times-- > 0) result += text;
  return result;
}

class Language : public EngineFixture {
 protected:
  // A false condition leaves `s` empty and a failing one gives the error's message, so the
  // mismatch with "yes" tells the two apart, and the trace names the condition.
  void ExpectTrue(std::initializer_list<std::string_view> conditions) const {
    for (const std::string_view condition : conditions) {
      SCOPED_TRACE(condition);
      EXPECT_EQ(Printed("", Concat("if ", condition, " then s := 'yes'")), "yes");
    }
  }

  // What `statements` leave in the string `s`, or the failure's message.
  std::string Printed(std::string_view declarations, std::string_view statements) const {
    try {
      // `declarations` follow a complete `var` section, so they may open with `var`, `const`,
      // `type` or a routine. The tests count on `s` starting empty and on `i` and `j` starting at
      // 0. The semicolon before `_Rejeicoes` ends the last of the `statements`, which therefore
      // come without one.
      const std::string answer = Execute(Concat("var s: string; i, j: Integer; ", declarations, " begin ", statements,
                                                "; _Rejeicoes.Add('<' + s + '>') end."));
      // The engine adds text of its own around what a script reports, such as "Rejeição[0]: ", and
      // the brackets cut `s` out of it.
      return std::string(platform::Between(answer, "<", ">"));
    } catch (const engine::EngineError& error) {
      // Returning the message instead of letting the exception pass keeps the remaining conditions
      // or rows running and puts the cause in the mismatch.
      return error.what();
    }
  }
};

TEST_F(Language, OperatorsFollowPascal) {
  // Several conditions hold under one reading only. `10 - 2 - 3` is 5 when grouped from the left
  // and 11 from the right; `True or False and False` is True because `and` binds first. `-7 mod 3`
  // takes the sign of the dividend. With `i` at 0, the last two would divide by zero if the right
  // side of `or` and `and` were evaluated after the left had settled the result.
  ExpectTrue({"2 + 3 * 4 = 14", "7 div 2 = 3", "-7 mod 3 = -1", "7 / 2 = 3.5", "10 - 2 - 3 = 5", "not False and True",
              "True or False and False", "True xor False", "not ()", "'a' + 'b' < 'b'", "'d''a' = 'd'#39'a'",
              "4 in [1, 3..5]", "not ('c' in ['a', 'b'])", "(i = 0) or (1 div i = 1)",
              "not ((i > 0) and (1 div i = 1))"});
}

TEST_F(Language, AmountsAreExactDecimals) {
  // The first sum fails in binary floating point. Quotients are rounded to ten decimals, while the
  // long product keeps all its digits. Ties go to the even neighbour: 2.5 gives 2, -3.5 gives -4,
  // and 1250 in hundreds is 12.5, hence 1200. `StrToFloat` cuts after ten decimals: rounding
  // '0,12345678909' would end in 1, not 0.
  ExpectTrue({"0.1 + 0.2 = 0.3", "9999999999999.99 + 0.01 = 10000000000000", "1 / 3 = 0.3333333333",
              "99999999999.9999 * 99999999999.5 = 9999999999949990000000.00005", "-1.5 * 2.5 = -3.75",
              "-2 / 3 = -0.6666666667", "Round(2.5) = 2", "Round(-3.5) = -4", "RoundTo(2.675, -2) = 2.68",
              "RoundTo(1250, 2) = 1200", "FloatToStr(-0.50) = '-0,5'", "FloatToStr(100) = '100'",
              "StrToFloat('-12345678901234567890123,5') = -12345678901234567890123.5",
              "StrToFloat('0,12345678909') = 0.1234567890",
              "StrToFloat('9999999999999999999') + 1 = 10000000000000000000.0"});
}

TEST_F(Language, AQuotedLiteralIsReadAsTheOtherSide) {
  // The other operand decides how a literal is read: against 5, '05' is a number, but '300' and
  // '99' are both text, so '300' comes first. Against a number, text that is no number is merely
  // unequal, and an empty one makes both orderings false. In a list, an item matches whole, so
  // '510' is not found in '5101,5102'.
  ExpectTrue({"Valor('total/ICMSTot/vNF') > '99'", "'99,90' < 100", "5 = '05'", "'300' < '99'", "5 <> 'abc'",
              "not (5 > '') and not (5 <= '')", "Existe('dest') = 'True'", "_data = '15/01/2026'",
              "_data > '2026-01-14'", "ExisteEm(5102, '5101, 5102;5103')", "ExisteEm('SP', ['RJ', 'SP'])",
              "NaoExisteEm('510', '5101,5102')", "NaoExisteEm('', '')"});
}

TEST_F(Language, BuiltinsWorkOnCharactersNumbersAndDays) {
  // The fixed moment is a Sunday, the day after the last of February, and late in the evening.
  // Thus `DayOfWeek` gives 1, the day count from 15 January is 16 + 28 + 1 = 45, and a period that
  // ends on '01/03/2026' has to take in 23:30 of that day.
  const FixedClock clock({2026, 3, 1, 23, 30});
  // 'ação' has four characters but six bytes in UTF-8, so positions and lengths must count
  // characters. The count given to the second `Copy` is the largest 64-bit integer: adding the
  // start to it would overflow, and the result must stop at the end of the text.
  ExpectTrue({"Length('ação') = 4",
              "Copy('ação', 2, 2) = 'çã'",
              "Copy('abc', 3, 9223372036854775807) = 'c'",
              "Pos('o', 'ação') = 4",
              "AnsiUpperCase(Trim(' ação ')) = 'AÇÃO'",
              "LeftStr('ação', 2) + RightStr('ação', 2) = 'ação'",
              "Chr(Ord('ç')) = 'ç'",
              "StringReplace('aAa', 'a', 'aa', [rfReplaceAll, rfIgnoreCase]) = 'aaaaaa'",
              "StringReplace('aAa', 'a', '', []) = 'Aa'",
              "Format('%s %.3d %s', ['a', 7, 1.5]) = 'a 007 1,5'",
              "FormatFloat('#,##0.00', 1234.5) = '1.234,50'",
              "StrToIntDef('x', 7) + StrToInt('08') = 15",
              "StrToFloat('1,5') = StrToFloat('1.5')",
              "Max(1, 2.5) + Min(1, 2) + Abs(-1) + Frac(1.5) + Trunc(1.9) = 6",
              "Date = EncodeDate(2026, 2, 28) + 1",
              "DaysBetween(_data, Now) = 45",
              "DayOfWeek(Date) = 1",
              "YearOf(_data) + MonthOf(_data) + DayOf(_data) = 2042",
              "FormatDateTime('yyyy-mm-dd hh:nn', Now) = '2026-03-01 23:30'",
              "DateToStr(StrToDate('2026-01-15')) = '15/01/2026'",
              "BetweenDateTime(Now, '2026-03-01', '01/03/2026')",
              "not BetweenDateTime(Now, '2026-01-01', '28/02/2026')",
              "not BetweenDateTime(_data, '16/01/2026', '2099-12-31')"});
}

TEST_F(Language, ReadsTheNoteAndTheTaxTable) {
  // A field that the note lacks reads as '' or 0 instead of failing. The rate depends on
  // direction: ES receives at 7 from RS but sends to BA at 12. Within one state, or towards 'EX',
  // the two functions used give 0.
  ExpectTrue({"Campo('emit/xNome') = 'Comércio de Teste Ltda'", "Campo('det[2]/@nItem') = '2'",
              "Campo('ide/nada') = ''", "Valor('ide/natOp') = 0", "not Existe('det[4]')",
              "Soma('det/imposto/ICMS/*/vICMS') = 54", "Quantidade('det') = 3", "_versaoManual = 'vm60'",
              "AliquotaICMS('SP', 'BA') = 7", "AliquotaICMS('RS', 'ES') = 7", "AliquotaICMS('ES', 'BA') = 12",
              "AliquotaICMS('SP', 'PR') = 12", "AliquotaICMSImportado('BA', 'SP') = 4",
              "AliquotaICMS('SP', 'SP') + AliquotaICMSImportado('SP', 'EX') = 0"});
}

TEST_F(Language, StatementsAndRoutinesFollowPascal) {
  // Each row runs as a script of its own, so nothing carries over from one to the next.
  const struct {
    std::string_view declarations, statements, printed;
  } cases[] = {
      {"", "FOR I := 3 DownTo 1 do S := s + IntToStr(i); for i := 1 to 0 do s := ''", "321"},
      {"", "while True do begin Inc(i); if i = 2 then Continue; if i > 3 then Break; s := s + IntToStr(i) end", "13"},
      {"", "repeat Inc(i, 2); for j := 1 to 9 do Break; s := s + 'x' until i >= 4", "xx"},
      {"", "if i = 1 then s := 'a' else if i = 0 then if j = 1 then s := 'b' else s := 'c'", "c"},
      {"",
       "for i := 1 to 4 do case i of 1: s := s + 'a'; 2, 7..9: ; 3: s := s + 'c' else s := s + 'x'; s := s + 'y' end",
       "acxy"},
      {"", "s := 'a' { b } + (* c *) 'd' // e\n + '{f}'", "ad{f}"},
      {"", "s := 'ação'; s := s[2] + s; Delete(s, 2, 2); Insert('-', s, 2)", "ç-ão"},
      {"function F(n: Integer): Integer; begin F := 1; if n < 2 then Exit; Result := n * F(n - 1) end;",
       "s := IntToStr(F(5))", "120"},
      {"function F: Integer; begin for Result := 1 to 9 do while Result = 4 do Exit end;", "s := IntToStr(F + F())",
       "8"},
      {"procedure Q(var t: string); forward; procedure P(var t: string; u: string); begin u := 'u'; Q(t) end;"
       "procedure Q(var t: string); begin t := t + 'q' end;",
       "P(s, s)", "q"},
      {"const N = 1 + 1; UF: array[1..N] of string = ('SP', 'RJ'); type T = array of string; var a, b: T;",
       "a := UF; b := a; b[0] := 'MG'; SetLength(b, 3); s := a[0] + b[0] + b[1] + b[2] + IntToStr(High(b)) + "
       "UF[Low(UF)]",
       "SPMGRJ2SP"},
      {"var m: array[0..1] of array[5..6] of Integer;", "m[1][6] := 4; Inc(m[1][6]); s := IntToStr(m[1][6] + m[0][6])",
       "5"},
      {"var l: TStringList;",
       "l := TStringList.Create; l.Add('a'); l.Add('b'); l.Delete(0);"
       "s := l[0] + IntToStr(l.Count + l.IndexOf('B') + Length(l.Text)); l.Free",
       "b4"},
      {"function Ultimo: string; begin for each Item do Result := CampoItem('prod/cProd') end;",
       "for each Item do s := s + Ultimo + CampoItem('prod/cProd'); for each NFRef do s := ''", "P3P1P3P2P3P3"},
  };
  // Some rows need tracing. In the `for Result` row, `Exit` leaves both loops with 4, and 4 + 4 is
  // 8. In the array row `a[0]` is still 'SP' after `b[0]` changes, so assignment copies. The list
  // row adds 1 for the count, 0 for 'B' found as 'b', and 3 for 'b' with its two-character line
  // end. In the last row `Ultimo` walks all items inside the caller's loop, yet the caller's
  // `CampoItem` still reads its own item; no NFRef exists, so `s` is not cleared.
  for (const auto& row : cases) EXPECT_EQ(Printed(row.declarations, row.statements), row.printed) << row.statements;
}

TEST_F(Language, AnErrorFailsTheCallWithFileLineAndCause) {
  // The fault sits on the third line of the included file and shows up at run time, when
  // `Quantidade` gives 0. The message must name that file and line, not the place of the call.
  host.Write("Scripts/ruim.txt", "function F: Integer;\nbegin\n  Result := 1 div Quantidade('nada');\nend;");
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"begin\n  if  then Exit;\nend.", "regra.txt, linha 2: esperava-se uma expressão, e não 'then'"},
      {"begin\n  Nada\n\nend.", "regra.txt, linha 2: identificador desconhecido 'Nada'"},
      {"{$I ruim.txt}\nbegin F end.", "ruim.txt, linha 3: divisão por zero"},
      {"{$I ruim.txt} var i: Integer;\nbegin\n  i := 'a'\nend.",
       "regra.txt, linha 3: tipos incompatíveis: esperado inteiro, encontrado texto"},
      {"", "linha 1: esperava-se 'begin', e não o fim do script"},
      {"begin end. begin end.", "esperava-se o fim do script"},
      {"begin Campo('a) end.", "texto não terminado"},
      {"begin { end.", "comentário não terminado"},
      {"{$I falta.txt} begin end.", "não foi possível ler a inclusão 'falta.txt'"},
      {"var _Rejeicoes: TStringList; begin end.", "já foi declarado"},
      {"begin _Rejeicoes := TStringList.Create end.", "esperava-se uma variável"},
      {"procedure P; forward; begin P end.", "não tem corpo"},
      {"function F(a: array[F := 1..2] of Byte): Byte; begin end;", "esperava-se um valor constante"},
      {"begin Break end.", "fora de um laço"},
      {"begin Copy('a', 1) end.", "número incorreto de argumentos para 'Copy'"},
      {"begin CampoItem('prod/CFOP') end.", "não há item atual"},
      {"begin Campo('det[0]/prod') end.", "caminho incorreto"},
      {"begin if Valor('x') > 'cem' then Exit end.", "'cem' não pode ser lido"},
      {"begin BetweenDateTime(_data, '31/02/2026', '') end.", "'31/02/2026' não é uma data"},
      {"var a: array[1..2] of Integer; begin a[3] := 1 end.", "índice 3 fora dos limites"},
      {"var i: Integer; begin i := 2; while True do i := i * i end.", "número grande demais"},
      {"var x: Double; begin x := 2; while True do x := x * x end.", "número grande demais"},
  };
  for (const auto& [script, cause] : cases) EXPECT_THAT(FailureOf(script), HasSubstr(std::string(cause))) << script;
}

TEST_F(Language, AHostileScriptFailsCleanly) {
  // The target exists and is empty, so an include that got through to it would raise no error, and
  // the refusal can't be mistaken for a missing file. The link lies within Scripts and leads out
  // of it.
  host.Write("x", "");
  host.Link("Scripts/atalho.txt", host.Path("x"));
  host.Write("Scripts/ciclo.txt", "{$I ciclo.txt}");
  // These pairs own their text, since many scripts are joined at run time and a view of such a
  // temporary would dangle.
  const std::pair<std::string, std::string> cases[] = {
      {"begin while True do end.", "limite de passos"},
      {"var s: string; begin s := StringOfChar('a', 999999); while True do Pos(Copy(s, 1, 500000) + 'b', s) end.",
       "limite de passos"},
      {"procedure P; begin P end; begin P end.", "limite de profundidade"},
      {"var s: string; begin s := 'a'; while True do s := s + s end.", "limite de tamanho de texto"},
      {"var s: string; begin while True do s := s + 'a' end.", "limite de memória"},
      {"var s: string; begin s := StringOfChar('a', 9999); while True do _Rejeicoes.Add(s) end.", "limite de memória"},
      {"var a: array[1..999999999999999999] of string; begin end.", "limite de memória"},
      {"begin Format('%999999999d', [1]) end.", "largura grande demais"},
      {"begin if " + Repeat("(", 10'000) + "True" + Repeat(")", 10'000) + " then end.", "limite de profundidade"},
      {Repeat("begin ", 10'000), "limite de profundidade"},
      {"var i: Integer; begin i := i" + Repeat(" + i", 50'000) + " end.", "limite de profundidade"},
      {"{$I ciclo.txt} begin end.", "limite de inclusões"},
      {R"({$I ..\..\x} begin end.)", "sai da pasta"},
      {R"({$I ..\Esquemas\..\x} begin end.)", "sai da pasta"},
      {"{$I atalho.txt} begin end.", "sai da pasta"},
      {"{$I " + host.Path("x") + "} begin end.", "sai da pasta"},
  };
  // Some scripts run to tens of thousands of characters, so the trace shows the first hundred.
  for (const auto& [script, cause] : cases) EXPECT_THAT(FailureOf(script), HasSubstr(cause)) << script.substr(0, 100);
}

// Each rule stands for a user's: a fault, a limit, a syntax error or an Exit in one leaves the others to judge the
// note, and the failure is one alert that names the rule and its own line, with no handle to list, also for a rule
// that runs on each item.
TEST_F(Language, AUsersRuleThatFailsFailsItAlone) {
  // In these directives the second number equals the count of lines in the rule's text, so the
  // open comment of rule 12 takes nothing from what follows. Rule 8 fails inside `F`, declared
  // outside it, but its alert gives the rule's own second line, where `F` is called. `Exit` in
  // rule 10 ends that rule without an alert, and `Break` in rule 13 does not see the loop around
  // the rule.
  const std::string answer = Execute(
      "var n: Integer;\n"
      "function F: Integer; begin\n  Result := StrToInt('abc');\nend;\n"
      "begin\n"
      "{$REGRA 7 2 'Conta'}_Rejeicoes.Add('Rejeição[7]: antes');\n"
      "  n := StrToInt('abc')\n"
      ";{$REGRA 8 3 'Chama ''F'''}n := 1;\n  n := F;\n  n := 2\n"
      ";{$REGRA 9 1 'Sintaxe'}if then\n"
      ";{$REGRA 10 1 'Sai'}Exit\n"
      ";{$REGRA 11 2 'Gira'}n := 1;\n  while True do n := 2\n"
      ";{$REGRA 12 1 'Comenta'}{ n := 1\n"
      ";for each Item do begin {$REGRA 13 1 'Quebra'}Break\nend\n"
      ";{$REGRA 14 1 'Inclui'}{$I Tipos.txt}\n"
      ";_Rejeicoes.Add('Rejeição[5]: depois'); _Rejeicoes.Add('5')\n"
      "end.");
  const std::string broken = Failed("13", "Quebra", "1: Break ou Continue fora de um laço");
  // The rejection added last comes first, with the alerts of failed rules after it. What rule 7
  // had added before its fault is absent.
  EXPECT_THAT(Lines(answer), ElementsAre("Rejeição[5]: depois", Failed("7", "Conta", "2: 'abc' não é um número"),
                                         Failed("8", "Chama 'F'", "2: 'abc' não é um número"),
                                         Failed("9", "Sintaxe", "1: esperava-se uma expressão, e não 'then'"),
                                         Failed("11", "Gira", "2: limite de passos excedido"),
                                         Failed("12", "Comenta", "1: comentário não terminado"), broken,
                                         Failed("14", "Inclui", "1: uma regra não pode incluir arquivos")));
  // The bare '5' goes between the handle markers and is not a line of its own; no failed rule's
  // handle stands beside it.
  EXPECT_THAT(answer, HasSubstr("&kmrHandleDlmt;5&kmrDlmt;"));
}

// Each rule may take the memory that the note has left, and gives all of it back when it ends: rules that run out one
// after the other fail alone, each for its own limit, and the next still has the whole. What a rule leaves to the
// others, in a variable of the script or in `_Rejeicoes`, outlives the memory that it was made in, also when the rule
// fails after making it, and when it runs on each item.
TEST_F(Language, EachRuleSpendsOnlyItsOwnMemory) {
  const std::string answer = Execute(
      "type T = array of string; var g: string; l: TStringList; a: T;\n"
      "begin\n"
      "{$REGRA 1 1 'Mega'}while True do _versaoManual := StringOfChar('x', 1000000)\n"
      ";{$REGRA 2 1 'Quilo'}while True do _versaoManual := StringOfChar('x', 1000)\n"
      ";{$REGRA 3 1 'Um'}while True do _versaoManual := StringOfChar('x', 1)\n"
      ";{$REGRA 4 2 'Deixa'}g := 'g' + IntToStr(4); l := TStringList.Create; l.Add(g + 'l'); SetLength(a, 2);\n"
      "  a[1] := g + 'a'; _Rejeicoes.Add('Rejeição[4]: ' + g); StrToInt('x')\n"
      ";for each Item do begin {$REGRA 5 1 'Itens'}l.Add(CampoItem('prod/cProd') + g); a[0] := a[0] + l[l.Count - 1]\n"
      "end\n"
      ";{$REGRA 6 1 'Le'}_Rejeicoes.Add('Rejeição[6]: ' + g + IntToStr(l.Count) + l[0] + l[3] + a[0] + a[1] + "
      "_versaoManual)\n"
      "end.");
  // Rule 6 reads `g` as 'g4', four strings in `l` of which the first is 'g4l' and the last 'P3g4',
  // then 'P1g4P2g4P3g4' and 'g4a' from `a`. The closing 'vm60' shows that what rules 1 to 3
  // assigned to `_versaoManual` did not stay. Rule 3 makes such small texts that it runs out of
  // steps before memory.
  EXPECT_THAT(
      Lines(answer),
      ElementsAre("Rejeição[6]: g44g4lP3g4P1g4P2g4P3g4g4avm60", Failed("1", "Mega", "1: limite de memória excedido"),
                  Failed("2", "Quilo", "1: limite de memória excedido"),
                  Failed("3", "Um", "1: limite de passos excedido"), Failed("4", "Deixa", "2: 'x' não é um número")));
}

// The bound of a script's size is each rule's, besides that of the rest: rules that each fit run together however large
// they are in all, and one that passes its bound fails alone.
TEST_F(Language, EachRuleHasItsOwnBoundOfSize) {
  std::string script = "begin\n";
  std::vector<std::string> expected;
  for (int handle = 1; handle <= 20; ++handle) {
    // Rules 10 and 20 have a comment of 1,048,576 letters, which passes 1 MB with the rest of the
    // rule; the others stay below it. All twenty together exceed 20 million characters, more than
    // the 16 MB allowed to the script without its rules.
    const bool too_large = handle % 10 == 0;
    const std::string comment(too_large ? 1 << 20 : 1'000'000, 'x');
    script +=
        platform::Format("{$REGRA %d 2 'Longa'}// %s\n_Rejeicoes.Add('Alerta[%d]: lida')\n;", handle, comment, handle);
    const std::string number = std::to_string(handle);
    expected.push_back(too_large ? Failed(number, "Longa", "1: limite de tamanho da regra excedido (1 MB por regra)")
                                 : Concat("Alerta[", number, "]: lida"));
  }
  // The answer lists what the rules added before the alerts of those that failed, each group in
  // order of handle, so the partition has to be stable.
  std::ranges::stable_partition(expected, [](const std::string& line) { return line.ends_with("lida"); });
  // With alerts but no rejection, the answer opens with this line.
  expected.insert(expected.begin(), "XML Válido");
  EXPECT_THAT(Lines(Execute(script + "\nend.")), testing::ElementsAreArray(expected));
  // Here the bulk lies outside any rule, so the whole call fails instead of one rule.
  EXPECT_THAT(FailureOf(platform::Concat("begin // ", std::string(16 << 20, 'x'), "\nend.")),
              HasSubstr("limite de tamanho do script excedido (16 MB sem as regras)"));
}

TEST_F(Language, AnEditedIncludeShowsAtTheNextCall) {
  // Going back to the first text also catches a result kept from the first call. The script writes
  // the file's name in another case, which must still find it.
  for (const std::string text : {"um", "outro", "um"}) {
    host.Write("Scripts/texto.txt", "const Texto = '" + text + "';");
    EXPECT_THAT(Lines(Execute("{$I TEXTO.txt} begin _Rejeicoes.Add(Texto) end.")), ElementsAre("Rejeição[0]: " + text));
  }
}

}  // namespace
}  // namespace kmr::test
