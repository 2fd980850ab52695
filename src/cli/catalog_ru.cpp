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

# Script lines (run --help)
	Script lines:	Строки сценария:
	  A script runs line by line as if typed: blanks separate the entries of a line, two blanks in	  Сценарий выполняется построчно, как при вводе: пробелы разделяют вводы строки, два пробела
	  a row give an empty entry, which is Enter, and an empty line is Enter too. A line first loses	  подряд дают пустой ввод, то есть Enter, и пустая строка тоже означает Enter. Сначала у строки
	  its trailing blanks, so a blank at the end of a line does not end a command: a command still	  отбрасываются конечные пробелы, поэтому пробел в конце строки не завершает команду: команда, которая ещё
	  asking for input takes the next line as its input. End such a command with an empty line:	  ждёт ввода, принимает следующую строку как свой ввод. Завершайте такую команду пустой строкой:
	    --script 'line 0,0 10,0\n\ncircle 5,5 2'   draws a line, then a circle	    --script 'line 0,0 10,0\n\ncircle 5,5 2'   рисует отрезок, затем окружность
	    --script 'line 0,0 10,0 \ncircle 5,5 2'    LINE takes `circle` as its next point and refuses it	    --script 'line 0,0 10,0 \ncircle 5,5 2'    LINE принимает `circle` как следующую точку и отклоняет её

# File access of the automation server (mcp --help and its start)
	File access:	Доступ к файлам:
	  Without --automation-read-root and --automation-write-root, file access is not confined: the	  Без --automation-read-root и --automation-write-root доступ к файлам не ограничен: команды
	  client's commands may read and write any file this user may. The headless server says so on	  клиента могут читать и записывать любой файл, доступный этому пользователю. Сервер без интерфейса
	  standard error when it starts.	  сообщает об этом в стандартный поток ошибок при запуске.
	ovik-cli mcp: file access is not confined: without --automation-read-root or --automation-write-root the client's commands may read and write any file this user may	ovik-cli mcp: доступ к файлам не ограничен: без --automation-read-root и --automation-write-root команды клиента могут читать и записывать любой файл, доступный этому пользователю

# Command-line diagnostics
	the file name is not valid Unicode	имя файла не является допустимым Unicode
# Automation server (MCP)
	Type one line at the Ovik command line, exactly as a user types it at the Command: prompt. Starts commands by name or alias (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM…) and answers the active prompt: points `x,y`, relative `@dx,dy`, polar `@dist<angle`, distances, keywords (e.g. `c` for Close), empty text = Enter. Spaces act as Enter, so `circle 0,0 5` works in one call. Returns the new prompt and command-line output, and `error` when the line was refused.	Вводит одну строку в командную строку Ovik точно так, как её вводит пользователь в приглашении Command:. Запускает команды по имени или псевдониму (LINE, L, CIRCLE, C, PLINE, RECTANG, MOVE, TRIM, OFFSET, ZOOM…) и отвечает на активный запрос: точки `x,y`, относительные `@dx,dy`, полярные `@dist<angle`, расстояния, ключевые слова (например, `c` для Замкнуть), пустой текст = Enter. Пробелы действуют как Enter, поэтому `circle 0,0 5` работает за один вызов. Возвращает новый запрос и вывод командной строки, а также `error`, если строка отклонена.
	Run a multi-line script laid out like a script (SCR) file: one or more inputs per line, and a blank line stands for Enter.	Выполняет многострочный сценарий в виде файла сценария (SCR): один или несколько вводов в строке, пустая строка означает Enter.
	Run any command with JSON parameters (no prompts or dialogs). Use list_commands to find ids and parameter docs. Examples: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:"Walls", color:"red", current:true}, move {handles:["10A"], delta:[5,0]}, zoom {mode:"extents"}.	Выполняет любую команду с параметрами JSON (без запросов и диалогов). Идентификаторы и описание параметров даёт list_commands. Примеры: line {points:[[0,0],[10,0]]}, circle {center:[0,0], radius:5}, layer.new {name:"Walls", color:"red", current:true}, move {handles:["10A"], delta:[5,0]}, zoom {mode:"extents"}.
	List commands with ids, labels, menu paths, aliases and parameter docs. Optional filter: a substring of the command id, label or an alias.	Список команд с идентификаторами, названиями, путями меню, псевдонимами и описанием параметров. Необязательный фильтр: подстрока идентификатора, названия или псевдонима команды.
	Summary of the active drawing: entity counts, extents, layers, styles, blocks, layouts, selection, undo history and (optionally) entities with handles and geometry.	Сводка активного чертежа: количество объектов, границы, слои, стили, блоки, листы, выбор, история отмены и (по желанию) объекты с дескрипторами и геометрией.
	Entities filtered by type (Line, Circle, Polyline…), layer, current selection (selected:true; active space only) and/or a window [[x0,y0],[x1,y1]] (objects whose geometry is inside or crosses it; crossing:false = entirely inside). Returns count (all matches), returned (this page) and entities; page with offset and limit (default 500).	Объекты с отбором по типу (Line, Circle, Polyline…), слою, текущему выбору (selected:true; только активное пространство) и/или окну [[x0,y0],[x1,y1]] (объекты, геометрия которых внутри окна или пересекает его; crossing:false = целиком внутри). Возвращает count (все совпадения), returned (эта страница) и entities; постранично через offset и limit (по умолчанию 500).
	Render the active drawing to a PNG and return it as an image content block (content[0].type is "image", not text): fitted to the extents by default, or just the area `window` [[x0,y0],[x1,y1]] (drawing units), e.g. one sheet or one room of a large drawing. With a window and no size the image is 1600 px wide with the window's shape. `background`: "dark" (the canvas; the default without a plot style), "white" (the default with one, as a plot prints on paper), "paper" or "#rrggbb"; colour 7 is drawn white on a dark background and black on a light one, as on a plot. `plot_style`: a plot style table, e.g. "monochrome.ctb" (every colour black, as most plots) or "grayscale.ctb", which make light colours readable on white; "none" (or "") draws every object with its own properties, also in a layout that shows its own plot styles (without `plot_style` such a layout draws with its table, as on screen). An unknown background or plot style is refused.	Отрисовывает активный чертёж в PNG и возвращает его как блок изображения (content[0].type равно "image", а не text): по умолчанию по границам чертежа, или только область `window` [[x0,y0],[x1,y1]] (в единицах чертежа), например один лист или одно помещение большого чертежа. С окном и без размера изображение шириной 1600 пикселей с пропорциями окна. `background`: "dark" (холст; по умолчанию без стиля печати), "white" (по умолчанию со стилем, как печать на бумаге), "paper" или "#rrggbb"; цвет 7 рисуется белым на тёмном фоне и чёрным на светлом, как при печати. `plot_style`: таблица стилей печати, например "monochrome.ctb" (все цвета чёрные, как в большинстве печатей) или "grayscale.ctb", с которыми светлые цвета читаются на белом; "none" (или "") рисует каждый объект с его собственными свойствами, также на листе со своими стилями печати (без `plot_style` такой лист рисуется со своей таблицей, как на экране). Неизвестный фон или стиль печати отклоняется.
	Read the drawing's texts: TEXT, MTEXT (formatting removed), block attributes and multileaders, each with its text, insertion point `at`, height, rotation, style, layer and handle. Filter by `contains` (any case; `query` is the same filter), `layer` and/or `window` [[x0,y0],[x1,y1]] around the insertion points; page with offset and limit (default 200). Use it to find room names, sheet titles and notes without reading all the geometry.	Читает тексты чертежа: TEXT, MTEXT (без форматирования), атрибуты блоков и мультивыноски, каждый с текстом, точкой вставки `at`, высотой, поворотом, стилем, слоем и дескриптором. Отбор по `contains` (без учёта регистра; `query` — тот же фильтр), `layer` и/или `window` [[x0,y0],[x1,y1]] вокруг точек вставки; постранично через offset и limit (по умолчанию 200). Помогает найти названия помещений, заголовки листов и примечания, не читая всю геометрию.
	Create a new drawing (imperial by default, or metric).	Создаёт новый чертёж (по умолчанию в дюймах, или метрический).
	Open a DXF or DWG file.	Открывает файл DXF или DWG.
	Save the drawing (DXF or DWG by extension). A .svg, .png or .pdf path exports instead: the drawing keeps its name and unsaved changes.	Сохраняет чертёж (DXF или DWG по расширению). Путь .svg, .png или .pdf вместо этого экспортирует: чертёж сохраняет своё имя и несохранённые изменения.
	Press Escape: cancel the running command (or clear the selection).	Нажимает Escape: отменяет выполняемую команду (или снимает выбор).
	Screenshot the Ovik window (PNG).	Снимок окна Ovik (PNG).
	UI state: panels, canvas rect, view, cursor and snap, performance.	Состояние интерфейса: панели, прямоугольник холста, вид, курсор и привязка, производительность.
	Click in the drawing area at world coordinates (or screen with space:"screen"). Right button = Enter.	Щелчок в области чертежа в мировых координатах (или экранных при space:"screen"). Правая кнопка = Enter.
	"dark" (default without plot_style), "white" (default with one), "paper" or "#rrggbb"	"dark" (по умолчанию без plot_style), "white" (по умолчанию со стилем), "paper" или "#rrggbb"
	a plot style table: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb, or one the drawing holds; "none" or "" for the objects' own properties	таблица стилей печати: monochrome.ctb, grayscale.ctb, default.ctb, default.stb, monochrome.stb или таблица из чертежа; "none" или "" — собственные свойства объектов
	Ovik is a 2D/3D CAD drafting app that works on DXF and DWG drawings. Coordinates are drawing units, y up. The fastest path is the command_line tool, typed exactly like the ordinary command line: `line 0,0 10,0 10,5 c`, `circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` then pick, `zoom e`. Or execute with JSON (list_commands shows ids and params). Verify with inspect_drawing / query_entities and look with render.	Ovik — приложение для 2D/3D-черчения САПР, работающее с чертежами DXF и DWG. Координаты — в единицах чертежа, ось y направлена вверх. Быстрее всего работать через инструмент command_line, вводя команды как в обычной командной строке: `line 0,0 10,0 10,5 c`, `circle 5,2.5 1`, `rectang 0,0 4,3`, `offset 1` и затем указать, `zoom e`. Или выполнять через JSON (list_commands показывает идентификаторы и параметры). Проверяйте через inspect_drawing / query_entities и смотрите через render.
	Active drawing	Активный чертёж
	Command catalog	Каталог команд
)ovikcat";

}  // namespace ovik::cli
