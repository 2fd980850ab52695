// The Russian translation catalogue (see cli/lang.hpp for the format). Entries are
// separated by real tab characters; keep them when editing.

#include "cli/lang.hpp"

namespace ovik::cli {

extern const std::string_view kRussianCatalog;
const std::string_view kRussianCatalog = R"ovikcat(# Russian translation catalogue of the Ovik command-line program.
# Origin: written for Ovik; the program's Russian texts.
# Format: one entry per line, context TAB English source TAB translation; fields are literal.
# Command ids, typed keywords, technology and product names and user data stay untranslated.

# General interface texts
	  OK  	  ОК  
	*VARIES*	*РАЗНЫЕ*
@plural	{n} object	{n} объект|{n} объекта|{n} объектов

# Command-line help
	Settings	Настройки
	ovik-cli: headless Ovik	ovik-cli: Ovik без графического интерфейса
	Print a drawing's summary as JSON	Вывести сводку чертежа в JSON
	Convert a drawing; OUT's extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Преобразовать чертёж; формат выбирается по расширению OUT (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Open drawings (or start a new one), run scripts and commands in order, save or export the result	Открыть чертежи (или начать новый), выполнить сценарии и команды по порядку, сохранить или экспортировать результат
	Print the command catalog as JSON	Вывести каталог команд в JSON
	Run the MCP server on stdio: a headless drawing session, or a bridge to the running app	Запустить сервер MCP на stdio: сеанс работы с чертежом без интерфейса или мост к запущенному приложению
	Time the engine on a synthetic N-entity drawing (default 200000), or the canvas display-list build of a drawing, zoomed in step by step	Замерить работу движка на синтетическом чертеже из N объектов (по умолчанию 200000) или построение списка отображения чертежа при пошаговом увеличении
	Write a built-in sample drawing	Записать встроенный пример чертежа
	Open each DXF/DWG, save it as DXF and DWG, reopen and compare; writes report.md and report.json	Открыть каждый DXF/DWG, сохранить как DXF и DWG, открыть заново и сравнить; записывает report.md и report.json
	The drawing to read (dxf, dwg, svg, svgz), or a PDF whose first page opens as editable vector content	Чертёж для чтения (dxf, dwg, svg, svgz) или PDF, первая страница которого открывается как редактируемая векторная графика
	One line of JSON instead of pretty-printed	Одна строка JSON вместо форматированного вывода
	The file to write; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Файл для записи; формат выбирается по его расширению (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Allow an output that is an input file, replacing the original	Разрешить запись в один из входных файлов с заменой оригинала
	Show this rectangle (drawing units, x0<x1, y0<y1), centred and scaled to fit the image without distortion. A negative x0 needs the `=` form: --window=-10,0,10,5	Показать этот прямоугольник (единицы чертежа, x0<x1, y0<y1) по центру и в масштабе изображения без искажений. Для отрицательного x0 нужна форма с `=`: --window=-10,0,10,5
	What part of model space the image shows (case-insensitive)	Какую часть пространства модели показывает изображение (без учёта регистра)
	Drawings to open (dxf, dwg, svg, svgz), or PDFs (their first page)	Чертежи для открытия (dxf, dwg, svg, svgz) или PDF (их первая страница)
	Open the built-in sample drawing	Открыть встроенный пример чертежа
	Start a new metric drawing	Начать новый метрический чертёж
	Command-line script text to run (`\n` separates lines)	Текст сценария командной строки для выполнения (`\n` разделяет строки)
	A script file (.scr) to run	Файл сценария (.scr) для выполнения
	An engine command and its JSON parameters (default {}); see "--cmd chaining" in --help	Команда движка и её параметры JSON (по умолчанию {}); см. "--cmd chaining" в --help
	Save the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Сохранить чертёж в этот файл; формат выбирается по его расширению (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Export the drawing to this file; its extension picks the format (dxf, dwg, dwt, svg, png, pdf, eps, wmf)	Экспортировать чертёж в этот файл; формат выбирается по его расширению (dxf, dwg, dwt, svg, png, pdf, eps, wmf)
	Only the commands whose id or label contains this text (case-insensitive)	Только команды, идентификатор или название которых содержит этот текст (без учёта регистра)
	Bridge to the app's control channel (its --control port, e.g. 127.0.0.1:7979)	Мост к каналу управления приложения (его порт --control, например 127.0.0.1:7979)
	Reach the app at the first call instead of at startup, so the server can start before the app is open	Подключаться к приложению при первом вызове, а не при запуске, чтобы сервер мог стартовать до открытия приложения
	Like --lazy, and a call that finds nothing at HOST:PORT opens the app with that control port first (macOS)	Как --lazy, а вызов, не нашедший ничего по адресу HOST:PORT, сначала открывает приложение с этим портом управления (macOS)
	The only folder the agent's commands may read from; reads are also allowed under the write root (headless only)	Единственная папка, из которой могут читать команды агента; чтение также разрешено внутри корня записи (только без интерфейса)
	The only folder the agent's commands may write to, never the folder itself (headless only)	Единственная папка, в которую могут писать команды агента, но не сама эта папка (только без интерфейса)
	An entity count (clamped to 1-20000000), or a drawing to time	Число объектов (в пределах 1-20000000) или чертёж для замера
	Which sample	Какой пример
	A drawing, or a folder of them	Чертёж или папка с чертежами
	Where the report goes (default: `report` beside the files)	Куда записать отчёт (по умолчанию: `report` рядом с файлами)
	Keep the saved files, in `saved` under the report folder	Оставить сохранённые файлы в папке `saved` внутри папки отчёта
	Save only in each file's own format	Сохранять только в собственном формате каждого файла
	Don't count what each file holds (faster; no "read lost" column)	Не подсчитывать содержимое каждого файла (быстрее; без столбца "read lost")
	Save in these versions too: comma-separated years (2000,2004,2007,2010,2013,2018) or `$ACADVER` codes (AC1015…AC1032); every DXF and DWG route is repeated for each	Сохранять также в этих версиях: годы через запятую (2000,2004,2007,2010,2013,2018) или коды `$ACADVER` (AC1015…AC1032); каждый маршрут DXF и DWG повторяется для каждой
	Save in every version Ovik writes: 2000, 2004, 2007, 2010, 2013 and 2018	Сохранять во всех версиях, которые записывает Ovik: 2000, 2004, 2007, 2010, 2013 и 2018
	How far numbers may move and still count as equal	Насколько могут отличаться числа, чтобы всё ещё считаться равными
	The settings folder; plotter configurations are in its `plotters` folder (default: the platform's settings folder). An empty value means no settings folder	Папка настроек; конфигурации плоттеров находятся в её папке `plotters` (по умолчанию: папка настроек платформы). Пустое значение означает, что папки настроек нет
	The font that replaces a missing one (FONTALT)	Шрифт, заменяющий отсутствующий (FONTALT)
	The fonts tried, in order, for characters a font lacks, comma-separated (FONTFALLBACK)	Шрифты, которые пробуются по порядку для символов, которых нет в шрифте, через запятую (FONTFALLBACK)

# Command-line diagnostics
	the file name is not valid Unicode	имя файла не является допустимым Unicode
)ovikcat";

}  // namespace ovik::cli
